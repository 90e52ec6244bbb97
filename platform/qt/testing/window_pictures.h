#pragma once
// Pictures of a program's window when the program runs as its own process with no display:
// under the minimal platform with QT_DEBUG_BACKINGSTORE set, Qt writes each picture it shows to
// output0000.png, output0001.png, ... in the folder the program runs in, while the test reads.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace wedm::test {

// The picture in file once the program has written it whole: the PNG signature first, the
// IEND chunk last, and the whole read without an error. Null while the file is missing or
// still being written.
inline QImage WholePicture(const std::filesystem::path& file) {
    QFile in(QString::fromStdU16String(file.u16string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (!bytes.startsWith(kSignature) || !bytes.endsWith(kEnd))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image;
    return reader.read(&image) ? image : QImage();
}

// The first picture of a window kept in folder, waited for while `running` holds, at most
// a minute. Null when none comes.
inline QImage FirstWholePicture(
    const std::filesystem::path& folder,
    const std::function<bool()>& running = [] { return true; }) {
    using Clock = std::chrono::steady_clock;
    for (const auto limit = Clock::now() + std::chrono::seconds(60); Clock::now() < limit;) {
        const bool stillRunning = running();
        QImage image = WholePicture(folder / "output0000.png");
        if (!image.isNull() || !stillRunning)
            return image;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

}  // namespace wedm::test
