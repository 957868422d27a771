#include <pidbatchqt/command_line_main.h>
#include <pidui/error_box.h>
#include <pidui/unit1.h>

int main(int argc, char** argv) {
    // --batch and --help run on the command line, without a window.
    if (const std::optional<int> status = pidbatchqt::RunCommandLine(argc, argv)) return *status;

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
