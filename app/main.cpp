#include <pidbatchqt/command_line_main.h>
#include <pidui/error_box.h>
#include <pidui/unit1.h>

#include <malloc.h>

int main(int argc, char** argv) {
    // --batch and --help run on the command line, without a window.
    if (const std::optional<int> status = pidbatchqt::RunCommandLine(argc, argv)) return *status;

    // The window's other threads are Qt's (its event queue, its pool for
    // images). Each that allocates would be given a malloc arena of its own,
    // 64 MiB of address space that the chart's memory budget, measured when
    // the chart is made, cannot see: under an address-space limit a few of
    // them take all the room the budget keeps for drawing. They share the
    // first arena instead.
    mallopt(M_ARENA_MAX, 1);

    // The application with its title; the window reads the number formats
    // first thing while it is created, then loads the parameter files and
    // shows any error there before it appears.
    pidui::TApplication app(argc, argv);
    pidui::TForm1 Form1;
    // What taskbars show for a minimised window; the caption stays "Form1".
    Form1.setWindowIconText(app.Title());
    Form1.show();
    return app.exec();
}
