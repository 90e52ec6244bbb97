#pragma once
// What the workspace's Qt tests share: one QApplication under the offscreen
// platform, a fresh folder under the test's home, and small drawings written
// with the model's own writer.

#include <QApplication>
#include <QDir>
#include <QString>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"

namespace jq::testing {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "jq_workspace_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        return made;
    }();
    return *app;
}

// An empty folder of that name under the test's home.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : "/tmp") / "jq_workspace" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A drawing of `lines` horizontal lines and one circle.
inline void WriteDrawing(const std::filesystem::path& path, int lines) {
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    for (int i = 0; i < lines; ++i) {
        NewLine(0, 50.0, 10.0 * i, layer->lines, 0.0, 10.0 * i);
    }
    NewCircle(0, 5.0, layer->circles, 25.0, -20.0);
    // Written in the format its extension names.
    drawing.SaveDrawingByType(path.u16string());
}

// Lines of the drawing's layers that are not hidden.
inline int VisibleLines(const CLayerList& layers) {
    int count = 0;
    for (const auto& layer : layers) {
        for (const auto& line : layer->lines) {
            count += line->hidden == 0 ? 1 : 0;
        }
    }
    return count;
}

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

}  // namespace jq::testing
