/*
 * Frames reach newFrame, are copied with their pixels into queue_, and the writer thread started
 * by startRecording takes them one at a time and hands them to Encoder::encode, which scales them,
 * stamps a presentation time and writes any packets the encoder has ready. mutex_ and changed_
 * guard the queue and the accepting_ and stopWriter_ flags, and wake both sides: the writer when a
 * frame arrives or it must stop, a blocked non-live caller when room frees. After a failed encode,
 * fail sets failed_ and later frames are only counted as dropped. finishRecording stops intake,
 * joins the writer, drains the encoder, then renames the temporary file over the target or removes
 * it.
 */
#include "Dotfield/Camera/Recording/MovieOutput.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <random>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Platform/ThreadName.hpp"

namespace Dotfield {

namespace {

// Every presentation time is in these ticks: at 60 frames/s frames are 10 ticks apart.
// writtenTimeSpan in the header divides by 600 written out, so the two must change together.
constexpr int movieTimescale = 600;

// av_strerror fills the zero-initialised buffer with FFmpeg's message for the code, cut to fit,
// and the string is taken up to its first null.
std::string ffmpegErrorText(int code) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return text.data();
}

// "<name>.<random>.partial.mp4" beside the chosen file; the ".mp4" ending
// keeps the file recognisable if a crash leaves it behind.
std::filesystem::path temporaryPathBeside(const std::filesystem::path& url) {
    // A fresh 32-bit random tag per recording keeps two outputs aimed at the same file from
    // sharing one temporary file; e.g. movie.mp4 gives .movie.mp4.<tag>.partial.mp4.
    std::random_device random;
    const auto tag = std::to_string(std::uniform_int_distribution<std::uint32_t>{}(random));
    return url.parent_path() / ("." + url.filename().string() + "." + tag + ".partial.mp4");
}

} // namespace

// Owns every FFmpeg object of one recording. Only the constructor, the writer thread and
// finishRecording (after joining the writer) touch it, so it has no lock of its own.
struct MovieOutput::Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    // The packet whose duration is not yet known; holding tells whether it carries one.
    AVPacket* held = nullptr;
    bool holding = false;
    // The last interval between two frames; a frame at 60 frames/s until known.
    std::int64_t lastDuration = movieTimescale / 60;
    // Counted over the encoder's output, so that finish can give the last frame the average
    // duration.
    std::int64_t packetCount = 0;
    std::int64_t firstPacketPts = 0;
    // True from avio_open until finish closes the file, so the destructor closes it only when
    // finish did not.
    bool fileOpen = false;
    // Presentation times: the last one given, and what is added to a frame's
    // own time so that the movie starts at 0 with its first frame (whenever
    // the camera's clock began) and times keep rising across a repeat or a
    // restart of the camera's count.
    std::int64_t lastPts = -1;
    std::int64_t ptsOffset = 0;
    bool firstFrame = true;

    // Also runs when the constructor throws part way, so some members may still be null here.
    ~Encoder() {
        if (format != nullptr && fileOpen) {
            avio_closep(&format->pb);
        }
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        av_packet_free(&held);
        avcodec_free_context(&codec);
        avformat_free_context(format);
    }

    // Hands every packet the encoder has ready to the file; an error text on
    // failure. Each packet is held until the next one tells its duration, so
    // the movie's last frame keeps a duration of its own too.
    std::string writeReadyPackets() {
        // Ends without error when the encoder wants more input (EAGAIN) or has been fully flushed
        // (EOF).
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return {};
            }
            if (received < 0) {
                return "The movie could not be encoded (" + ffmpegErrorText(received) + ").";
            }
            if (holding) {
                // The held packet lasts until the next one starts; e.g. pts 10 then 20 gives 10
                // ticks. A gap of zero or less keeps the previous lastDuration.
                if (packet->pts > held->pts) {
                    lastDuration = packet->pts - held->pts;
                }
                if (auto failure = writeHeldPacket(); !failure.empty()) {
                    // The new packet is released with the failure so that packet is empty for the
                    // next call.
                    av_packet_unref(packet);
                    return failure;
                }
            }
            if (packetCount++ == 0) {
                firstPacketPts = packet->pts;
            }
            // The new packet's reference moves into held, leaving packet blank for the next
            // receive.
            av_packet_move_ref(held, packet);
            holding = true;
        }
    }

    std::string writeHeldPacket() {
        held->duration = lastDuration;
        // Packet times are in codec ticks and are rescaled to the stream's time base, which the
        // muxer may have set differently when the header was written.
        av_packet_rescale_ts(held, codec->time_base, stream->time_base);
        held->stream_index = stream->index;
        const int written = av_interleaved_write_frame(format, held);
        // Released whether or not the write succeeded, so held is empty and holding false after
        // every call.
        av_packet_unref(held);
        holding = false;
        if (written < 0) {
            return "The movie file could not be written (" + ffmpegErrorText(written) + ").";
        }
        return {};
    }

    // Converts a frame time to 1/600 s ticks, rescaling from any other timescale (a non-positive
    // one is taken as 1). The first frame sets the offset so that it lands at 0. A time not above
    // the last raises the offset so it becomes last + 1, and later frames keep that offset: times
    // 1000, 1010, 1010, 1020 at 600 give 0, 10, 11, 21.
    std::int64_t presentationTime(const FrameTime& time) {
        std::int64_t pts =
            time.timescale == movieTimescale
                ? time.value
                : av_rescale(time.value, movieTimescale, time.timescale > 0 ? time.timescale : 1);
        if (firstFrame) {
            ptsOffset = -pts;
            firstFrame = false;
        }
        pts += ptsOffset;
        if (pts <= lastPts) {
            ptsOffset += lastPts + 1 - pts;
            pts = lastPts + 1;
        }
        lastPts = pts;
        return pts;
    }

    std::string encode(const IIDCFrame& frame) {
        // A frame with too few bytes for width × height × 4 is skipped without error, so
        // writerLoop counts it as written and lastPts stays where it was.
        if (frame.bytes == nullptr || frame.width == 0 || frame.height == 0 ||
            frame.bytes->size() < std::size_t{frame.width} * frame.height * 4) {
            return {};
        }
        // Reuses the scaler while the frame size stays the same and builds a new one when it
        // changes; the picture is always the movie's size, so a frame of any other size is scaled
        // bilinearly to fit.
        scaler = sws_getCachedContext(scaler, static_cast<int>(frame.width), static_cast<int>(frame.height),
                                      AV_PIX_FMT_RGB32, codec->width, codec->height, AV_PIX_FMT_YUV420P,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            return "The frames could not be converted for the movie.";
        }
        // The encoder may still hold a reference to the previous picture's buffers; in that case
        // av_frame_make_writable gives the picture buffers of its own first.
        if (const int writable = av_frame_make_writable(picture); writable < 0) {
            return "The movie could not be encoded (" + ffmpegErrorText(writable) + ").";
        }
        const std::uint8_t* source[1] = {frame.bytes->data()};
        // One packed plane of four bytes a pixel, with no padding between rows.
        const int sourceStride[1] = {static_cast<int>(frame.width * 4)};
        sws_scale(scaler, source, sourceStride, 0, static_cast<int>(frame.height), picture->data,
                  picture->linesize);
        // Stamped only after scaling succeeded, so a frame that failed earlier does not advance
        // lastPts.
        picture->pts = presentationTime(frame.time);
        if (const int sent = avcodec_send_frame(codec, picture); sent < 0) {
            return "The movie could not be encoded (" + ffmpegErrorText(sent) + ").";
        }
        return writeReadyPackets();
    }

    std::string finish() {
        // A null frame puts the encoder into flushing, so writeReadyPackets then drains it to EOF.
        if (const int sent = avcodec_send_frame(codec, nullptr); sent < 0) {
            return "The movie could not be encoded (" + ffmpegErrorText(sent) + ").";
        }
        if (auto failure = writeReadyPackets(); !failure.empty()) {
            return failure;
        }
        if (holding) {
            // The last frame lasts as long as the movie's frames on average.
            if (packetCount > 1 && held->pts > firstPacketPts) {
                // E.g. five packets whose pts run from 0 to 40 give (40 − 0) / 4 = 10 ticks; never
                // less than 1.
                lastDuration = std::max<std::int64_t>(1, (held->pts - firstPacketPts) / (packetCount - 1));
            }
            if (auto failure = writeHeldPacket(); !failure.empty()) {
                return failure;
            }
        }
        // Written only after the held packet, so the trailer covers every packet.
        if (const int trailer = av_write_trailer(format); trailer < 0) {
            return "The movie file could not be written (" + ffmpegErrorText(trailer) + ").";
        }
        // Cleared before the close, so the destructor does not close again even if closing fails.
        fileOpen = false;
        if (const int closed = avio_closep(&format->pb); closed < 0) {
            return "The movie file could not be written (" + ffmpegErrorText(closed) + ").";
        }
        return {};
    }
};

MovieOutput::MovieOutput(std::filesystem::path url, MovieSize size, bool liveVideo)
    : MovieOutput(std::move(url), size, liveVideo, Options{}) {}

MovieOutput::MovieOutput(std::filesystem::path url, MovieSize size, bool liveVideo, Options options)
    : url_(std::move(url)), temporaryURL_(temporaryPathBeside(url_)), size_(size), liveVideo_(liveVideo),
      options_(std::move(options)), encoder_(std::make_unique<Encoder>()) {
    // 4:2:0 keeps one chroma sample per 2×2 block of pixels, so both sides must split into whole
    // pairs.
    if (size_.width <= 0 || size_.height <= 0 || size_.width % 2 != 0 || size_.height % 2 != 0) {
        throw MovieOutputError("The movie size must be even and positive.");
    }
    // The encoder's own statistics stay off the console.
    static std::once_flag quietLibraries;
    // The log level is process-wide; call_once sets it once even when several outputs are built on
    // different threads.
    std::call_once(quietLibraries, [] { av_log_set_level(AV_LOG_ERROR); });
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (h264 == nullptr) {
        throw MovieOutputError("The H.264 encoder libx264 is not available.");
    }
    Encoder& e = *encoder_;
    const std::string temporary = temporaryURL_.string();
    // The container is chosen by name, not by the temporary path's ending.
    if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", temporary.c_str()) < 0 ||
        e.format == nullptr) {
        throw MovieOutputError("The MP4 container is not available.");
    }
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(h264);
    e.picture = av_frame_alloc();
    e.packet = av_packet_alloc();
    e.held = av_packet_alloc();
    if (e.stream == nullptr || e.codec == nullptr || e.picture == nullptr || e.packet == nullptr ||
        e.held == nullptr) {
        throw MovieOutputError("Out of memory for the movie encoder.");
    }
    e.codec->width = size_.width;
    e.codec->height = size_.height;
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->time_base = AVRational{1, movieTimescale};
    // When the container asks for global headers, the encoder must be told before it is opened so
    // it puts its parameters in extradata.
    if ((e.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // Frames in the order they come: a live recording gains nothing from
    // reordering, and every frame keeps the time it was given.
    e.codec->max_b_frames = 0;
    // Set on the encoder's private options before avcodec_open2, which applies them.
    av_opt_set(e.codec->priv_data, "preset", "veryfast", 0);
    if (const int opened = avcodec_open2(e.codec, h264, nullptr); opened < 0) {
        throw MovieOutputError("The H.264 encoder could not be opened (" + ffmpegErrorText(opened) + ").");
    }
    // Copied after opening, so the stream receives the encoder's extradata.
    avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    e.stream->time_base = e.codec->time_base;
    e.picture->format = AV_PIX_FMT_YUV420P;
    e.picture->width = size_.width;
    e.picture->height = size_.height;
    if (av_frame_get_buffer(e.picture, 0) < 0) {
        throw MovieOutputError("Out of memory for the movie frames.");
    }
    if (const int opened = avio_open(&e.format->pb, temporary.c_str(), AVIO_FLAG_WRITE); opened < 0) {
        throw MovieOutputError("The movie file could not be created (" + ffmpegErrorText(opened) + ").");
    }
    e.fileOpen = true;
    if (const int header = avformat_write_header(e.format, nullptr); header < 0) {
        // The encoder is freed first so that the open file is closed before it is removed.
        encoder_.reset();
        discardTemporaryFile();
        throw MovieOutputError("The movie file could not be written (" + ffmpegErrorText(header) + ").");
    }
}

MovieOutput::~MovieOutput() {
    finishRecording();
}

void MovieOutput::setFailureCallback(std::function<void(const std::string& reason)> callback) {
    std::lock_guard lock(mutex_);
    failureCallback_ = std::move(callback);
}

void MovieOutput::startRecording() {
    std::lock_guard lock(mutex_);
    // A second call while the writer runs, or any call once finishRecording has begun, does
    // nothing.
    if (writer_.joinable() || stopWriter_) {
        return;
    }
    accepting_ = true;
    writer_ = std::thread([this] { writerLoop(); });
}

void MovieOutput::newFrame(const IIDCFrame& frame) {
    // The writer reads the pixels later: they are made now, outside the lock.
    IIDCFrame kept = frame.withPixels();
    std::unique_lock lock(mutex_);
    if (!accepting_) {
        return;
    }
    // Counted before the capacity check; once finishRecording has returned, delivered equals
    // written plus dropped, since the writer empties the queue before it ends.
    delivered_.fetch_add(1);
    if (liveVideo_) {
        if (queue_.size() >= options_.queueCapacity) {
            dropped_.fetch_add(1);
            return;
        }
    } else {
        // A non-live caller blocks until the writer takes a frame, or until fail or
        // finishRecording clears accepting_; both notify changed_.
        changed_.wait(lock, [&] { return queue_.size() < options_.queueCapacity || !accepting_; });
        if (!accepting_) {
            dropped_.fetch_add(1);
            return;
        }
    }
    queue_.push_back(std::move(kept));
    // notify_all because the writer and waiting callers share one condition variable.
    changed_.notify_all();
}

void MovieOutput::writerLoop() {
    nameCurrentThread("movie-writer");
    for (;;) {
        IIDCFrame frame;
        {
            std::unique_lock lock(mutex_);
            // Returns only when told to stop and the queue is empty, so every queued frame is
            // handled first.
            changed_.wait(lock, [&] { return !queue_.empty() || stopWriter_; });
            if (queue_.empty()) {
                return;
            }
            frame = std::move(queue_.front());
            queue_.pop_front();
            // Wakes a non-live caller waiting for room.
            changed_.notify_all();
        }
        // After a failure the remaining frames are taken off the queue and counted as dropped
        // instead of encoded.
        if (failed_.load()) {
            dropped_.fetch_add(1);
            continue;
        }
        if (const std::string failure = encoder_->encode(frame); !failure.empty()) {
            dropped_.fetch_add(1);
            fail(failure);
            continue;
        }
        if (written_.fetch_add(1) == 0) {
            // Atomics, since writtenTimeSpan reads them from other threads; a span of 600 ticks
            // reads as one second.
            firstPts_ = encoder_->lastPts;
        }
        lastPts_ = encoder_->lastPts;
    }
}

// Runs on the writer thread. accepting_ is cleared on every call, but only the first failure takes
// the callback, which is called after the lock is released.
void MovieOutput::fail(const std::string& reason) {
    std::function<void(const std::string&)> callback;
    {
        std::lock_guard lock(mutex_);
        accepting_ = false;
        if (failed_.exchange(true)) {
            return;
        }
        callback = failureCallback_;
        changed_.notify_all();
    }
    if (callback) {
        callback(reason);
    }
}

bool MovieOutput::finishRecording(const std::function<void()>& completion) {
    // Only the first call does the work; later ones wait on finishMutex_ and return the same
    // finishResult_. It joins the writer, so it must not be called on the writer's own thread,
    // such as from the failure callback.
    std::lock_guard finishLock(finishMutex_);
    if (!finished_) {
        finished_ = true;
        {
            std::lock_guard lock(mutex_);
            accepting_ = false;
            stopWriter_ = true;
            changed_.notify_all();
        }
        if (writer_.joinable()) {
            writer_.join();
        }
        std::string failure;
        if (!failed_.load()) {
            failure = encoder_->finish();
        }
        // Freed before the rename or removal so the file is closed first.
        encoder_.reset();
        if (failed_.load() || !failure.empty()) {
            discardTemporaryFile();
            // Also marks a failure found only in finish, so failed() reports it.
            failed_.store(true);
        } else {
            std::error_code error;
            // Replaces any existing file at url_; on error finishResult_ stays false and the
            // temporary file is removed.
            std::filesystem::rename(temporaryURL_, url_, error);
            finishResult_ = !error;
            if (error) {
                discardTemporaryFile();
            }
        }
        const std::string summary = "Movie recording finished: " + std::to_string(written_.load()) +
                                    " frames written, " + std::to_string(dropped_.load()) + " dropped";
        if (options_.console) {
            options_.console(summary);
        } else {
            Diagnostics::printWithContext(summary);
        }
    }
    if (completion) {
        completion();
    }
    return finishResult_;
}

void MovieOutput::discardTemporaryFile() {
    // Errors are ignored: the file may never have been created.
    std::error_code ignored;
    std::filesystem::remove(temporaryURL_, ignored);
}

} // namespace Dotfield
