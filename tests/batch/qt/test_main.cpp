// The batch tests share one application on Qt's offscreen platform: the
// window's side of a comparison needs widgets, the chart needs fonts.
#include <pidui/error_box.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    pidui::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
