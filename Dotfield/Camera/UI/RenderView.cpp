#include "Dotfield/Camera/UI/RenderView.hpp"

#include <atomic>
#include <mutex>

#include <QPainter>

#include "Dotfield/Platform/MainQueue.hpp"

namespace Dotfield {

class RenderView::Mailbox final : public IIDCFrameTarget, public std::enable_shared_from_this<Mailbox> {
  public:
    explicit Mailbox(RenderView* view) : view_(view) {}

    // Image-processing queue. A hidden view takes no frames, so their
    // pixels are not made for it; shown again, it paints the frame it took
    // last until the next one comes.
    void newFrame(const IIDCFrame& frame) override {
        if (!viewVisible_.load()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            pending_ = frame.withPixels();
        }
        if (repaintPosted_.exchange(true)) {
            return;
        }
        std::weak_ptr<Mailbox> weak = weak_from_this();
        MainQueue::main().async([weak] {
            if (const auto self = weak.lock()) {
                self->hand();
            }
        });
    }

    // Main thread.
    void detach() { view_ = nullptr; }
    void setViewVisible(bool visible) { viewVisible_.store(visible); }

  private:
    void hand() {
        std::optional<IIDCFrame> frame;
        {
            std::lock_guard lock(mutex_);
            frame.swap(pending_);
            repaintPosted_ = false;
        }
        if (frame && view_ != nullptr) {
            view_->show(std::move(*frame));
        }
    }

    RenderView* view_; // main thread only
    std::mutex mutex_;
    std::optional<IIDCFrame> pending_;
    std::atomic<bool> repaintPosted_{false};
    // Whether the view is visible (written on the main thread).
    std::atomic<bool> viewVisible_{false};
};

RenderView::RenderView(QWidget* parent) : QWidget(parent), mailbox_(std::make_shared<Mailbox>(this)) {
    setObjectName("videoView");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
}

RenderView::~RenderView() {
    mailbox_->detach();
}

std::shared_ptr<IIDCFrameTarget> RenderView::target() const {
    return mailbox_;
}

// Shown and hidden with its window, and by the window system as the window
// is minimised and restored.
void RenderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mailbox_->setViewVisible(true);
}

void RenderView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    mailbox_->setViewVisible(false);
}

void RenderView::show(IIDCFrame frame) {
    // A frame whose pixels are the ones on screen (a filter at full strength
    // hands the same buffer on) needs no repaint; nor does a view hidden
    // since the frame was posted.
    const bool samePicture = shown_ && shown_->bytes == frame.bytes && shown_->width == frame.width &&
                             shown_->height == frame.height;
    shown_ = std::move(frame);
    ++framesShown_;
    if (!samePicture && isVisible()) {
        // Painted now, in this turn of the event loop: frames come up to
        // sixty times a second, and a posted update would cost the loop
        // another turn for each.
        repaint();
    }
    emit frameShown();
}

void RenderView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!shown_ || shown_->bytes == nullptr || shown_->width == 0 || shown_->height == 0 ||
        shown_->bytes->size() < std::size_t{shown_->width} * shown_->height * 4) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The frame's pixels are in the surface's own format.
    const QImage image(shown_->bytes->data(), static_cast<int>(shown_->width),
                       static_cast<int>(shown_->height), static_cast<qsizetype>(shown_->width) * 4,
                       QImage::Format_RGB32);
    if (image.size() == size()) {
        // Unscaled, the rows are copied onto the surface as they are, in two
        // halves side by side. A frame as wide as the surface would be copied
        // as one block, which the C library moves with the processor's string
        // instruction; on some processors that takes several times as long
        // for a frame another core has just written as the row-sized copies
        // the halves are made of (the view's main cost while idle).
        const int half = image.width() / 2;
        painter.drawImage(QPoint(0, 0), image, QRect(0, 0, half, image.height()));
        painter.drawImage(QPoint(half, 0), image, QRect(half, 0, image.width() - half, image.height()));
        return;
    }
    QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF place((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0, fitted.width(),
                       fitted.height());
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, image);
}

} // namespace Dotfield
