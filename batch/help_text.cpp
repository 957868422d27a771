#include <pidbatch/help_text.h>

namespace pidbatch {

const char* const kUsageText =
    R"(Usage: pidcompare --batch [--decimal-separator C] [--set FILE:LINE=TEXT]...
                        [--csv FILE [--effort] [--header-comment]]
                        [--metrics | --json] [--stability]
                        [--image FILE [--size WxH] [--legend]]
                        [--stability-map
                             FILE:LINE[=LOW:HIGH],FILE:LINE[=LOW:HIGH]]
                        [--sweep FILE:LINE=FROM:TO:STEP]... [--shard K/N]
                        [--level K] [--settling-band P] [--rise-limits A:B]
                        [--extended] [--stability-only] [--jobs N] [--quiet]
       pidcompare --batch [--decimal-separator C]
                        [--sweep FILE:LINE=FROM:TO:STEP]... [--level K]
                        [--settling-band P] [--rise-limits A:B] [--extended]
                        [--stability | --stability-only] --merge PART...
       pidcompare --help | -h | --version)";

const char* const kHelpText = R"(Usage: pidcompare [QT-OPTION]...       start the window
       pidcompare --batch [OPTION]...  run the simulation without a window
       pidcompare --help | -h          print this text
       pidcompare --version            print the version

pidcompare compares two discrete PID controllers on one setpoint schedule. The
window keeps its three parameter texts in memo1.txt (scaled PID: Kp, Ki, Kd,
Pot), memo3.txt (normal PID: Kp, Ki, Kd, Dt) and memo5.txt (schedule: Limit,
Interval1, Interval2, Interval3, Rise, A1, A2, A3) of the current directory.
The scaled PID's run starts from the integral and previous error that the
normal PID's run leaves (only its output starts at 0), so its curve changes
with memo3.txt and Limit too.

A batch run reads those three files exactly as the window reads them when it
starts and runs the same simulation as the window's "OK", step 0 to Limit, in
the same arithmetic: its points are the window's, bit for bit. It never writes
the three files, and refuses an output file that is one of them.

A parameter file that is missing or cannot be read is reported on standard
error in the words of the window's error box, as the window reports it when it
starts. As in the window, that box and the ones loaded after it (memo1.txt,
memo3.txt, memo5.txt in this order) are then empty, and the run goes on with
them: --set may supply their lines, otherwise the run stops at the first empty
value.

Options (each value may also follow an "=", as in --csv=out.csv):
  --batch                   run without a window; every option below needs it.
                            Without it, only Qt's own options start the
                            window (-platform NAME, -platformpluginpath PATH,
                            -platformtheme NAME, -plugin NAME,
                            -qmljsdebugger=PORT, -qwindowgeometry GEOMETRY,
                            -qwindowicon ICON, -qwindowtitle TITLE, -reverse,
                            -session NAME, -display DISPLAY, -geometry
                            GEOMETRY, -style NAME, -stylesheet FILE,
                            -widgetcount); any other argument (an option of
                            ours, a misspelt one, a bare word) is a usage
                            error, and no window opens
  --decimal-separator C     the character real values are read with (default:
                            your locale's decimal separator, as in the window)
  --set FILE:LINE=TEXT      replace line LINE (from 0) of FILE's text with TEXT
                            for this run only; FILE is memo1, memo3 or memo5,
                            ".txt" may follow. A line past the end of the text
                            adds empty lines before it. May be repeated; the
                            settings apply in order.
  --csv FILE                write the points to FILE ("-": standard output) as
                            CSV: the header "step,normal,scaled,setpoint", then
                            one row per step. Every value is in its shortest
                            decimal form that reads back as the same double,
                            with a full stop. When the run stops with an error,
                            the rows it reached are written and a cell whose
                            series did not reach that step is empty.
  --effort                  add to --csv the columns normal_u and scaled_u
                            after setpoint: each controller's command u of
                            the step (normal: Kp e + Ki S + Kd D; scaled: the
                            same with its own terms), which moves its output
                            to the next step's (normal: by u * Dt; scaled: to
                            u + Pot * setpoint); the last step's too. A u
                            beyond the double range is written inf or -inf;
                            the run stops where it does without --effort.
  --header-comment          write before the --csv header, each on a line
                            starting with "# ", the program's name and
                            version, then every line of memo5.txt, memo3.txt
                            and memo1.txt as the run read them (after --set),
                            after the file's name ("# memo3.txt: 2"), control
                            characters escaped as in messages
  --metrics                 print step-response metrics of both controllers
                            against the setpoint (see Metrics below), over the
                            steps that all three series reached: "Whole run: N
                            steps", or for a run that stopped "RUN stopped at
                            step N: MESSAGE", RUN being the caption of the
                            controller whose run stopped and N the first step
                            it did not reach. A run that stopped before the
                            scaled run drew a point (in the normal run, or on
                            a value of memo1.txt) gives the normal
                            controller's figures alone, over the steps its
                            run reached, against the schedule's setpoint
  --json                    the same metrics as one JSON object, "stopped"
                            being null or {"controller": "normal" or
                            "scaled", "step": N, "message": MESSAGE}, and
                            "scaled" null for the normal controller's figures
                            alone; give --metrics or --json, not both. With
                            --stability, the loops' figures as JSON instead
  --stability               print the stability of both closed loops, worked
                            out from their values alone (see Stability
                            below): a table of both side by side, or with
                            --json one JSON object {"normal": {...},
                            "scaled": {...}}, and then not the run's metrics.
                            The values are read from the files and --set as
                            a run reads them. A loop with a value that does
                            not convert has no figures ("-" in the table,
                            null in JSON): its message comes on standard
                            error, with exit status 1, and the other loop's
                            figures are printed. Nothing runs unless --csv,
                            --image (of the chart) or --metrics asks for a
                            run; with --metrics the run's table comes first,
                            then a blank line and the loops'. With --sweep,
                            each row gets six columns before "error":
                            normal_spectral_radius, normal_gain_margin,
                            normal_phase_margin and the same three scaled_
                            (empty for a loop with no loop or a value that
                            does not convert). Not with --csv -.
  --settling-band P         the settling band: +-P % of the change around the
                            level (0 < P < 100, default 2)
  --rise-limits A:B         the rise: from the A % line of the change to the
                            B % line (0 <= A < B <= 100, default 10:90); both
                            read with a full stop or the separator in use
  --extended                also each level's peak and its step, undershoot
                            and settling min and max (in JSON, the keys
                            "peak", "peak_step", "undershoot_percent",
                            "settling_min", "settling_max"; with --level,
                            the columns of those names after each
                            controller's final error). These three go with
                            --metrics, --json or --level; without them the
                            output is that of the defaults, byte for byte
  --image FILE              draw the chart into FILE as the window draws it
                            before any zoom or pan: FILE ends in .png, or in
                            .bmp for the format of the window's tmp.bmp. Drawn
                            off-screen; no display is needed.
  --size WxH                the image's size in pixels, 1 to 10000 each way
                            (default 760x558, the window's chart)
  --legend                  with the legend and the X axis's title, as the
                            window's chart shows them with "Legend and axis
                            titles": each curve named by its group box's
                            caption in its colour, the X axis titled "Шаг"
  --stability-map FILE:LINE[=LOW:HIGH],FILE:LINE[=LOW:HIGH]
                            draw into the --image file, instead of the
                            chart, the stable-region map of one controller's
                            loop as the window's "Stability..." window draws
                            it: the spectral radius over two of its values
                            (two lines from 0 to 3 of memo3: Kp, Ki, Kd, Dt,
                            or of memo1: Kp, Ki, Kd, Pot; the first across),
                            the other two held, a point for each pixel: blues
                            where the loop is stable, from light orange at 1
                            to dark red at 2 and beyond where it is not, grey
                            where there is no loop, the boundary black and the
                            current values marked. LOW and HIGH are read as
                            --sweep reads its numbers, LOW below HIGH;
                            without them, the stretch of that value over which
                            the loop is stable with the other three held
                            around the current value, widened by a fifth on
                            each side. At --size, on the processors a sweep
                            uses; no run. A value of that loop that does not
                            convert: its message, no image, exit status 1.
                            Needs --image; takes neither --csv, --sweep nor
                            --legend
  --sweep FILE:LINE=FROM:TO:STEP
                            run once for each value FROM, FROM+STEP, ... up to
                            TO (computed exactly in decimal; at most 1000000
                            values), written into that line with the decimal
                            separator in use (a whole number as an integer),
                            and print a CSV table of whole-run metrics, one
                            row per value, in value order. FROM, TO and STEP
                            take a full stop or the separator in use. Given
                            for several lines, it runs every combination of
                            their values (at most 10^9 runs), one row each,
                            the first --sweep's line outermost; the row starts
                            with one value column per line, each named after
                            its line ("memo3:0"), where one line's is "value".
                            The runs share the processors the process may
                            use (its affinity, its control group's quota; at
                            most SLURM_CPUS_PER_TASK when Slurm sets it; or
                            --jobs), one run per processor at a time, as many
                            as the memory allows; a run keeps 8 bytes per
                            step, not the series. The last column, "error",
                            is empty for a run that completed; for one that
                            stopped it holds the error message, its metrics
                            fields are empty, and standard error says how many
                            runs stopped, in one line after the rows ("3 of
                            1,085,601 runs stopped; see the error column"),
                            with exit status 1. Takes neither --csv, --image,
                            --metrics nor --json; a --set of the same line is
                            overridden.
  --jobs N                  keep N processors busy (1 to 4096): a sweep's runs
                            N at a time (as many as the memory allows), and a
                            --csv table's rows made on a second processor
                            only when N is at least 2. Without it, the
                            processors the process may use, at most
                            SLURM_CPUS_PER_TASK when that is set (a Slurm
                            job's --cpus-per-task, which binds no processor
                            where the cluster's nodes bind no task)
  --quiet                   no progress bar. On a terminal, a run that takes
                            more than a second draws one on standard error:
                            which controller's run and its step of Limit (a
                            sweep: the runs done), percent and time left, as
                            much as the terminal's width holds; never when
                            standard error is not a terminal, nor while
                            --csv - writes rows onto the same terminal
  --shard K/N               run only the K-th of N contiguous parts of the
                            sweep's rows (1 <= K <= N), with the same header:
                            the header and the rows of shards 1 to N in order
                            are the whole sweep's output, byte for byte
  --level K                 add to each sweep row the figures of level K (from
                            1, as --metrics numbers them; at most 1000): its
                            first step, length, setpoint and change
                            (level_first_step, level_length, level_value,
                            level_change), then each controller's overshoot,
                            rise, settling and final error (normal_ and
                            scaled_ overshoot_percent, rise_steps,
                            settling_steps, final_error); all empty when the
                            run has no level K
  --stability-only          a sweep that runs nothing: each row holds the value
                            columns, the six stability columns of --stability
                            and "error", the message of the first of its
                            values that does not convert (memo3's before
                            memo1's; empty when all do). Its rows are made on
                            the processors a sweep's runs use, in grid order,
                            with --shard and --merge as for the sweep;
                            standard error counts the rows that hold an error
                            ("3 of 1,000,000 rows hold a value that does not
                            convert; see the error column"), with exit
                            status 1. Takes no --level
  --merge PART...           the whole sweep's output from the files of its
                            parts, part 1 first (the arguments after --merge
                            up to the next option): given with the sweep's
                            options, every --shard K/N left out, N being the
                            number of parts. Each part is checked first: it
                            is there, it starts with the sweep's header and
                            holds exactly its shard's rows, each starting
                            with the values the sweep writes for it. Then the
                            header and every part's rows are written to
                            standard output, the whole sweep's output byte for
                            byte; so each part is read twice (a file, not a
                            pipe). A part that is missing, short, longer or
                            not of this sweep is named on standard error and
                            nothing is written (exit status 1). Rows that
                            hold an error are counted on standard error as
                            the sweep counts them. Given --stability or
                            --stability-only as the sweep was, for its
                            columns. Runs no simulation and reads no
                            parameter file.
  --help, -h                print this text and exit
  --version                 print the program's name and version and exit

Metrics (README.md, "Step-response metrics", defines each fully):
  error e = setpoint - output. Sums over steps i = 0, 1, ... (one step is one
  time unit; Dt is not used): IAE = sum |e|, ISE = sum e^2, ITAE = sum i*|e|;
  Max |error| at its first step. A level is a setpoint held for 2 or more
  steps (the first 1000 shown, the rest counted); its change is measured from
  the setpoint before it (at step 0: the normal output). Per level and within
  it: overshoot beyond the setpoint in % of |change| (0 if never beyond);
  rise steps from the first step at or beyond 10 % of the change to the first
  at or beyond 90 % (--rise-limits); settling steps until the output stays
  within +-2 % of |change| (--settling-band; edges inside); final error at the
  level's last step. With --extended: the peak, the output furthest in the
  change's direction, and its first step; undershoot, how far the output went
  past the level's start against the change, in % of |change|; settling min
  and max, the least and greatest output from the step the rise ended.
  "never": not reached within the level; "-" (JSON null, CSV empty):
  undefined (no change); "inf", "-inf", "nan": beyond the double range or not
  a number.

Stability (README.md, "Stability of the loops", defines each fully), from each
loop's four values, one step being the time unit:
  normal L(z) = (Kp + Ki Dt z/(z-1) + Kd (z-1)/(Dt z)) Dt/(z-1),
  scaled L(z) = Pot (Kp + Ki z/(z-1) + Kd (z-1)/z)/z;
  the closed loop's characteristic polynomial (monic, highest power first, a
  factor common to L's numerator and denominator cancelled), its poles [re,
  im] by decreasing magnitude, the spectral radius (the largest |pole|), the
  verdict (stable below 1, marginal within 1e-9 of it, unstable above), the
  dominant pair's damping ratio and period, settling steps to 2 % of the
  slowest mode, the gain margin (a factor, in dB and its frequency in
  radians per step), the phase margin in degrees and its frequency, the delay
  margin in steps, and each value's stable ranges with the other three held.
  JSON keys: polynomial, poles, spectral_radius, stable, verdict,
  damping_ratio, period_steps, settling_steps, gain_margin, gain_margin_db,
  gain_margin_frequency, phase_margin, phase_margin_frequency,
  delay_margin_steps, stable_ranges (kp, ki, kd, then dt or pot: lists of
  [low, high], "-inf" and "inf" for an open end). Numbers in the shortest
  form that reads back; "-" (JSON null, CSV empty): undefined (no loop: Dt or
  Pot 0, or all three gains 0); "inf": an infinite margin; "never": a loop
  that is not stable does not settle.

Every output file is replaced atomically: a new file is written beside it and
renamed over it, so a failure or an interruption (Ctrl+C, SIGTERM) leaves the
old file whole and no temporary file behind. In a folder that takes no new
file (read-only) the old file is not rewritten in place: the run says so and
leaves it whole. A named pipe or a device such as /dev/null or /dev/stdout is
written through, never locked, and a pipe's reader may take its time; one
that another user placed in a shared folder (sticky, and writable by its
group or everyone, such as /tmp) is refused, as a symbolic link planted there
anywhere on the path is. Every write is checked, standard output
too. Messages name a file as it was given (a relative name joined to the
current directory) and show control characters escaped (\x1B, \u009B), the
characters that reorder a line (\u202E) too; so does JSON's "message".

Exit status:
  0  the run completed and every output was written
  1  the run stopped with an error, or an output could not be written (a
     full disk, a closed standard output, a pipe whose reader is gone): the
     error message, as the window's error box shows it, with the file and the
     system's reason for a failed write, comes on standard error after the
     rows written so far. With --stability or --stability-map: a loop
     they need has a value that does not convert. For --sweep and --merge:
     rows hold an error, and standard error holds only the line that counts
     them; or a part of --merge is missing or not whole, and nothing is
     written.
  2  a usage error; a short usage text comes on standard error

Examples:
  pidcompare --batch --csv run.csv --image run.png
  pidcompare --batch --set memo5:0=100000 --csv - | head
  pidcompare --batch --sweep memo3:0=0.5:3:0.25
  pidcompare --batch --sweep memo3:0=0.5:3:0.25 --sweep memo3:1=0:0.5:0.1 \
             --level 2 --shard 3/8 > part3.csv
  pidcompare --batch --stability --json
  pidcompare --batch --sweep memo3:0=0:25:0.025 --sweep memo3:1=0:400:0.4 \
             --stability-only > map.csv
  pidcompare --batch --image map.png --stability-map memo3:0=0:25,memo3:1=0:400
)";

}  // namespace pidbatch
