/*
 * Saves the first frame it is given as a PNG and reports once through the completion: an empty
 * string on success, an error text otherwise.
 */
#include "Dotfield/Camera/Recording/Qt/FrameSnapshot.hpp"

#include <QImage>
#include <QSaveFile>

namespace Dotfield {

FrameSnapshot::FrameSnapshot(std::filesystem::path url, Completion completion)
    : url_(std::move(url)), completion_(std::move(completion)) {}

void FrameSnapshot::newFrame(const IIDCFrame& frame) {
    // exchange lets only one call through, even when frames arrive on several threads.
    if (taken_.exchange(true)) {
        return;
    }
    const std::string failure = savePNG(frame, url_);
    if (completion_) {
        completion_(failure);
    }
}

std::string savePNG(const IIDCFrame& frame, const std::filesystem::path& url) {
    const auto bytes = frame.pixels();
    if (bytes == nullptr || frame.width == 0 || frame.height == 0 ||
        bytes->size() < std::size_t{frame.width} * frame.height * 4) {
        return "The frame holds no picture.";
    }
    // Wraps the bytes without copying, four bytes a pixel with packed rows; bytes keeps them alive
    // until the save ends.
    const QImage image(bytes->data(), static_cast<int>(frame.width), static_cast<int>(frame.height),
                       static_cast<qsizetype>(frame.width) * 4, QImage::Format_ARGB32);
    // QSaveFile replaces the target only on commit, so a failed save leaves any older file
    // untouched.
    QSaveFile file(QString::fromStdString(url.string()));
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString().toStdString();
    }
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return "The picture could not be written: " + file.errorString().toStdString();
    }
    if (!file.commit()) {
        return file.errorString().toStdString();
    }
    return {};
}

} // namespace Dotfield
