// Public interface of the simulation core: from the texts of the three value
// boxes to the points of the three series, or an error with its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pidcore {

// Line access to one value box. Line k (from 0) is the text between the k-th
// and the (k+1)-th line break, without the break; a line the box does not have
// reads as empty text.
class MemoLines {
public:
    virtual ~MemoLines() = default;
    virtual std::string Line(std::size_t k) const = 0;
};

// Lines of a plain text in which CR LF, a lone CR and a lone LF each end a line.
class TextLines final : public MemoLines {
public:
    explicit TextLines(std::string_view text);
    std::string Line(std::size_t k) const override;

private:
    std::vector<std::string> lines_;
};

struct Point {
    double X;
    double Y;
};

// A chart series as the runs see it. Points arrive in the order the run
// produced them, a slice of steps at a time; a sink may throw (e.g.
// std::bad_alloc when its memory budget is spent) after keeping any prefix of
// the points.
class SeriesSink {
public:
    virtual ~SeriesSink() = default;
    virtual void Clear() = 0;
    virtual void Add(std::span<const Point> points) = 0;
    // Makes room for count more points, so that adding them cannot fail;
    // false when there is not room for all of them (room made stays made).
    virtual bool Reserve(std::size_t count) = 0;
};

// Hands Series2 and Series3 the points of the same steps, as many to each:
// whole only when both have room for all of them (see Reserve); otherwise one
// step at a time in step order (series2's point, then series3's), so that a
// sink that runs out stops the run at the very step it would have one point
// at a time: series3 as long as series2 or one shorter, never a slice behind.
void HandInStep(SeriesSink& series2, SeriesSink& series3, std::span<const Point> points2,
                std::span<const Point> points3);
// The same order for any two takers of count steps: room(count) tells whether
// both have room for all of them; hand(first, n) hands the steps
// [first, first + n) to the one and then to the other.
template <class Room, class Hand>
void HandStepsInStep(std::size_t count, Room&& room, Hand&& hand) {
    if (room(count)) [[likely]] {
        hand(std::size_t{0}, count);
        return;
    }
    for (std::size_t k = 0; k < count; ++k) hand(k, std::size_t{1});
}

// The two controller runs of a command, in the order they go.
enum class Controller { Normal, Scaled };

// Told how far a command has got after each slice of steps (a few hundred
// steps, never a single one); it may stop the command there.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // done of total steps of the run of controller (total = Limit + 1, the
    // same for both runs). The normal run's reports come first; within a run
    // done grows from call to call and ends at total when that run completes.
    // False stops the command, which then throws ERunCancelled.
    virtual bool Proceed(Controller controller, std::int64_t done, std::int64_t total) = 0;
    // Told as the command comes to each run, before it reads the values that
    // run reads: the normal run's at the command's start (the schedule is
    // read for it), the scaled run's once the normal run completed. Whatever
    // stops the command stops the run last told.
    virtual void Begins(Controller controller) { static_cast<void>(controller); }
};

// The run a command is at, for a caller that reports which run stopped: a
// progress that passes every report on to next, when given. For one thread.
class RunStage final : public RunProgress {
public:
    explicit RunStage(RunProgress* next = nullptr) : next_(next) {}
    bool Proceed(Controller controller, std::int64_t done, std::int64_t total) override {
        return next_ == nullptr || next_->Proceed(controller, done, total);
    }
    void Begins(Controller controller) override {
        run_ = controller;
        if (next_ != nullptr) next_->Begins(controller);
    }
    // The run last begun: the normal run before the command starts.
    Controller Run() const { return run_; }

private:
    RunProgress* next_;
    Controller run_ = Controller::Normal;
};

// A command stopped through its progress: no fault, nothing to report.
class ERunCancelled final : public std::exception {
public:
    const char* what() const noexcept override;
};

// A value that does not convert: "'<line>' is not a valid integer value", ...
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One of the three arithmetic faults that stop a run.
class EMathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The four values of each controller, as its box's first four lines give
// them.
struct TNormalPidParams {
    long double Kp = 0;
    long double Ki = 0;
    long double Kd = 0;
    long double Dt = 0;
};

struct TScaledPidParams {
    long double Kp = 0;
    long double Ki = 0;
    long double Kd = 0;
    long double Pot = 0;
};

// The values of memo3 and memo1, each line converted as it is read, in the
// order a command reads them: throws EConvertError for the first line that
// does not convert.
TNormalPidParams ReadNormalPid(const MemoLines& memo3, char32_t decimalSeparator);
TScaledPidParams ReadScaledPid(const MemoLines& memo1, char32_t decimalSeparator);

// The steps of each of a command's two runs on memo5: Limit + 1, none when
// Limit is below 0 or is not a valid integer.
std::int64_t RunSteps(const MemoLines& memo5);

// The controllers' commands, for a caller that asks for them: each run hands
// its own to its sink, when one is given, and computes nothing more without.
// The point of step i is (i, u_i): u_i is the command computed at step i from
// the setpoint and the output of step i, which moves the output from step i
// to step i + 1, the very value the run added (normal: Kp e + Ki S + Kd D,
// output += u_i * Dt; scaled: the same with its own terms, output =
// u_i + Pot * r_i), narrowed to double as the outputs are. Every step has its
// u, the last one's too (the output it leads to, of step Limit + 1, is never
// handed). A u beyond the double range stops the run at its step with
// "Floating point overflow", as an output does; a run stopped by a fault at
// step i has the u of the steps before i. Points go to the sink in step with
// the run's outputs: a step's output first, then its u.
struct EffortSinks {
    SeriesSink* normal = nullptr;
    SeriesSink* scaled = nullptr;
};

// Empties the three series (and the effort sinks given), reads and converts
// the sixteen values and runs both controllers. Returns when the command
// completed; otherwise throws EConvertError, EMathError, ERunCancelled or
// whatever a sink threw, leaving in the series the points handed before the
// failure. decimalSeparator is the user's decimal symbol (a Unicode code
// point; the lines are UTF-8). progress, when given, is told of the steps done
// and may cancel.
void RunCommand(const MemoLines& memo5, const MemoLines& memo3, const MemoLines& memo1, SeriesSink& series1,
                SeriesSink& series2, SeriesSink& series3, char32_t decimalSeparator, RunProgress* progress = nullptr,
                EffortSinks effort = {});

}  // namespace pidcore
