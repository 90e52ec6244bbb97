#pragma once
// A Vostel process started by an end-to-end test with no display, the pictures of its window
// kept by the minimal platform in the folder it runs in.

#include <QImage>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/qt/testing/window_pictures.h"

namespace vostel::e2e {

// The first picture the minimal platform keeps of the process's window, once written whole;
// without the row of the presets button, which blinks. Null when none comes.
inline QImage FirstPicture(const std::filesystem::path& folder) {
    const QImage image = wedm::test::FirstWholePicture(folder);
    return image.isNull() ? image : image.copy(0, 0, image.width(), image.height() * 85 / 100);
}

// The first picture of the window of `program`/Vostel started with `parameter` in folder.
inline QImage PictureOfVostelProcess(const std::filesystem::path& program,
                                     const std::u16string& parameter,
                                     const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "minimal");
    environment.insert("QT_DEBUG_BACKINGSTORE", "1");
    QProcess vostel;
    vostel.setProcessEnvironment(environment);
    vostel.setStandardOutputFile(QProcess::nullDevice());
    vostel.setStandardErrorFile(QProcess::nullDevice());
    vostel.setWorkingDirectory(jq::testing::Q(folder));
    vostel.start(jq::testing::Q(program / "Vostel"), {QString::fromStdU16String(parameter)});
    if (!vostel.waitForStarted(10000))
        return {};
    QImage picture = FirstPicture(folder);
    vostel.kill();
    vostel.waitForFinished(5000);
    return picture;
}

}  // namespace vostel::e2e
