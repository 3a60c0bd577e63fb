#include "VeltranePatterns/Source/Import/StreamingLineReader.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

namespace {

constexpr std::size_t readChunk = 64 * 1024;

// The length of the line at the start of the bytes, up to its terminator, or
// nothing when the bytes hold none.
std::optional<std::size_t> lineLength(const char* begin, std::size_t available, char terminator) {
    const void* end = std::memchr(begin, terminator, available);
    if (end == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(static_cast<const char*>(end) - begin);
}

} // namespace

std::unique_ptr<StreamingLineReader> StreamingLineReader::open(const std::filesystem::path& path) {
    // Only regular files: opening a pipe would wait for a writer, and a device
    // such as /dev/zero gives bytes without end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<StreamingLineReader>(new StreamingLineReader(file));
}

StreamingLineReader::StreamingLineReader(std::FILE* file) : file_(file), buffer_(readChunk) {}

StreamingLineReader::~StreamingLineReader() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool StreamingLineReader::refill() {
    if (endOfFile_) {
        return false;
    }
    bufferStart_ = 0;
    bufferEnd_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (bufferEnd_ == 0) {
        endOfFile_ = true;
        return false;
    }
    if (!terminatorKnown_) {
        // Lines end with LF (a CR before it is trimmed with the line) unless the
        // file ends them with a CR alone, as some older programs do.
        const bool lineFeed = std::memchr(buffer_.data(), '\n', bufferEnd_) != nullptr;
        const bool carriageReturn = std::memchr(buffer_.data(), '\r', bufferEnd_) != nullptr;
        terminatorKnown_ = lineFeed || carriageReturn;
        terminator_ = !lineFeed && carriageReturn ? '\r' : '\n';
        // Whether the first line ends with CR LF: then every line's CR before
        // its LF belongs to its ending, else it is part of the line's text.
        if (lineFeed) {
            const auto* firstLineFeed = static_cast<const char*>(std::memchr(buffer_.data(), '\n', bufferEnd_));
            crLineFeedEndings_ = firstLineFeed != buffer_.data() && firstLineFeed[-1] == '\r';
        }
    }
    return true;
}

// Moves past the terminator at the position; a CR's LF may lie in the next chunk.
void StreamingLineReader::skipTerminator() {
    const char terminator = buffer_[bufferStart_];
    ++bufferStart_;
    if (terminator == '\r') {
        if (bufferStart_ < bufferEnd_) {
            if (buffer_[bufferStart_] == '\n') {
                ++bufferStart_;
            }
        } else {
            skipLineFeed_ = true;
        }
    }
}

std::optional<std::string_view> StreamingLineReader::readRawLine() {
    // Every line read checks what the import has spent, so that whatever the
    // last line set going is charged though it drew nothing; a refusal names
    // that line.
    ImportBudget::checkCurrent(ImportStage::parsing);
    if (bufferStart_ == bufferEnd_ && !refill()) {
        return std::nullopt;
    }
    if (skipLineFeed_) {
        // The LF of a CR LF that was split between two chunks.
        skipLineFeed_ = false;
        if (buffer_[bufferStart_] == '\n' && ++bufferStart_ == bufferEnd_ && !refill()) {
            return std::nullopt;
        }
    }
    // Almost every line lies whole in the buffer: hand it out where it is.
    const char* begin = buffer_.data() + bufferStart_;
    std::size_t available = bufferEnd_ - bufferStart_;
    auto length = lineLength(begin, available, terminator_);
    ++lineCount_;
    if (ImportBudget* const budget = ImportBudget::current()) {
        budget->setLine(lineCount_);
    }
    if (length) {
        bufferStart_ += *length;
        skipTerminator();
        return std::string_view(begin, *length);
    }
    // The line runs past the buffer: collect it across chunks, up to the longest kept.
    raw_.clear();
    bool cut = false;
    const auto noteCut = [this, &cut] {
        if (cut && cutLines_++ == 0) {
            firstCutLine_ = lineCount_;
        }
    };
    while (true) {
        const std::size_t taken = length.value_or(available);
        cut = cut || taken > maximumLineLength - raw_.size();
        if (raw_.size() < maximumLineLength) {
            raw_.append(begin, std::min(taken, maximumLineLength - raw_.size()));
        }
        bufferStart_ += taken;
        if (length) {
            skipTerminator();
            noteCut();
            return std::string_view(raw_);
        }
        if (!refill()) {
            noteCut();
            return std::string_view(raw_); // a last line without a terminator
        }
        begin = buffer_.data();
        available = bufferEnd_;
        length = lineLength(begin, available, terminator_);
    }
}

std::optional<std::string_view> StreamingLineReader::nextRawLineView() {
    const auto raw = readRawLine();
    if (!raw) {
        return std::nullopt;
    }
    return trimImportLine(*raw);
}

std::optional<std::string_view> StreamingLineReader::nextWholeLineView() {
    auto line = readRawLine();
    // The CR of a CR LF ending, in a file that ends its lines so; in one
    // that ends them with LF alone, a CR before it is a character of the line.
    if (crLineFeedEndings_ && line && !line->empty() && line->back() == '\r') {
        line->remove_suffix(1);
    }
    return line;
}

std::optional<std::string_view> StreamingLineReader::nextLineView() {
    const auto raw = nextRawLineView();
    if (!raw) {
        return std::nullopt;
    }
    const std::string_view line = *raw;
    if (!Zovudidova::firstIllFormedUTF8(line)) {
        return line; // nothing to repair
    }
    decoded_ = repairUTF8(line);
    return std::string_view(decoded_);
}

std::optional<std::string> StreamingLineReader::nextLine() {
    const auto line = nextLineView();
    if (!line) {
        return std::nullopt;
    }
    return std::string(*line);
}

std::string_view trimImportLine(std::string_view raw) {
    std::size_t start = 0;
    while (start < raw.size() && raw[start] == ' ') {
        ++start;
    }
    std::size_t end = start;
    while (end < raw.size() && raw[end] != '\0' && raw[end] != '\n' && raw[end] != '\r') {
        ++end;
    }
    return raw.substr(start, end - start);
}

std::string repairUTF8(std::string_view bytes) {
    auto fault = Zovudidova::firstIllFormedUTF8(bytes);
    if (!fault) {
        return std::string(bytes); // the common case: nothing to repair
    }
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t from = 0;
    while (fault) {
        out.append(bytes.substr(from, fault->position - from));
        out.append(replacement);
        from = fault->position + fault->length;
        fault = Zovudidova::firstIllFormedUTF8(bytes, from);
    }
    out.append(bytes.substr(from));
    return out;
}

} // namespace VeltranePatterns
