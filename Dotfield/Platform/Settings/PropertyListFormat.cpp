/*
 * Converts a settings dictionary to and from an XML property-list document whose root <plist>
 * holds exactly one <dict>. Writing builds the text by hand with tab indentation, escapes markup
 * characters, and falls back to base64, marked by an encoding attribute, for strings and keys that
 * XML cannot carry; data values are always base64. Reading parses with libxml2, then walks the
 * tree with strict shape checks and throws PropertyListFormatError for anything unexpected.
 * appendValue and appendDictionary call each other for nested values, as readValue and
 * readDictionary do, and each reader accepts what the matching writer emits.
 */
#include "Dotfield/Platform/Settings/PropertyListFormat.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "Zovudidova/UTF8.hpp"

namespace Dotfield {

namespace {

// Base64 --------------------------------------------------------------------

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(std::string_view bytes) {
    std::string text;
    // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Whole groups of three only; the loop ends with 0, 1 or 2 bytes left, so i + 2 never passes
    // the end.
    for (; i + 2 < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, first byte highest, then cuts them into four 6-bit
        // alphabet indices.
        const unsigned chunk = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
        text += base64Alphabet[(chunk >> 18) & 63];
        text += base64Alphabet[(chunk >> 12) & 63];
        text += base64Alphabet[(chunk >> 6) & 63];
        text += base64Alphabet[chunk & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // A tail of one byte gives two characters and "==", a tail of two gives three characters and
    // "=". For the single byte 0x4D the chunk is 0x4D0000, its indices are 19 and 16, and the text
    // is "TQ==".
    if (rest > 0) {
        unsigned chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        text += base64Alphabet[(chunk >> 18) & 63];
        text += base64Alphabet[(chunk >> 12) & 63];
        text += rest == 2 ? base64Alphabet[(chunk >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    // Anything outside the standard alphabet, including '-' and '_'; '=' never gets here because
    // the decoder handles it first.
    return -1;
}

std::string base64Decode(std::string_view text) {
    std::string bytes;
    unsigned chunk = 0;
    int digits = 0;
    int padding = 0;
    for (char c : text) {
        // Whitespace is skipped, so base64 wrapped over several lines decodes.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        const int digit = base64Digit(c);
        // Rejects characters outside the alphabet, and any digit after an '=' has been seen.
        if (digit < 0 || padding > 0) {
            throw PropertyListFormatError("invalid base64 data");
        }
        // Collects 6 bits per digit; after four digits the 24 bits are emitted as three bytes.
        chunk = (chunk << 6) | static_cast<unsigned>(digit);
        if (++digits == 4) {
            bytes += static_cast<char>((chunk >> 16) & 0xFF);
            bytes += static_cast<char>((chunk >> 8) & 0xFF);
            bytes += static_cast<char>(chunk & 0xFF);
            chunk = 0;
            digits = 0;
        }
    }
    // One leftover digit holds only 6 bits, less than a byte. Text without padding is accepted:
    // the leftover digit count alone decides the tail.
    if (digits == 1 || padding > 2) {
        throw PropertyListFormatError("invalid base64 data");
    }
    // Two leftover digits carry 12 bits, of which the top 8 form one byte and >> 4 drops the rest;
    // three digits carry 18 bits, giving two bytes at >> 10 and >> 2.
    if (digits == 2) {
        bytes += static_cast<char>((chunk >> 4) & 0xFF);
    } else if (digits == 3) {
        bytes += static_cast<char>((chunk >> 10) & 0xFF);
        bytes += static_cast<char>((chunk >> 2) & 0xFF);
    }
    return bytes;
}

// Writing ---------------------------------------------------------------------

// True when the text is valid UTF-8 made only of characters an XML 1.0 document
// can hold (no control characters but tab, line feed and carriage return).
bool isXmlSafeText(std::string_view text) {
    while (!text.empty()) {
        // Yields the code point, its length in bytes, and whether the bytes were well-formed
        // UTF-8.
        const auto [c, length, wellFormed] = Zovudidova::decodeUTF8(text);
        // U+FFFE and U+FFFF are noncharacters that XML 1.0 does not allow.
        if (!wellFormed || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

void appendEscaped(std::string& out, std::string_view text) {
    // Quotes stay as they are: this text only goes into element content, never into an attribute
    // value.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            // A literal carriage return would be normalised away when read.
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

// A text element; text that XML cannot carry is written as base64.
void appendTextElement(std::string& out, const char* name, std::string_view text) {
    // Keys use this too, so a key holding a control character is written as base64 and textOf
    // decodes it on reading.
    if (isXmlSafeText(text)) {
        out += '<';
        out += name;
        out += '>';
        appendEscaped(out, text);
    } else {
        out += '<';
        out += name;
        out += " encoding=\"base64\">";
        out += base64Encode(text);
    }
    out += "</";
    out += name;
    out += '>';
}

std::string formatReal(double value) {
    // NaN and the infinities are written as words that std::from_chars reads back on loading.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    std::array<char, 64> buffer{};
    // std::to_chars without a format gives the shortest text that reads back as the same double;
    // 64 characters is more than any double needs.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

void appendIndent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth), '\t');
}

void appendValue(std::string& out, const PropertyListValue& value, int depth);

void appendDictionary(std::string& out, const PropertyListValue::Dictionary& dictionary, int depth) {
    if (dictionary.empty()) {
        out += "<dict/>";
        return;
    }
    // The caller has already indented the line before <dict>; entries go one tab deeper and the
    // closing tag lines up with the opening one.
    out += "<dict>\n";
    // Entries are written in the dictionary's own iteration order, each key line followed by its
    // value line.
    for (const auto& [key, entry] : dictionary) {
        appendIndent(out, depth + 1);
        appendTextElement(out, "key", key);
        out += '\n';
        appendIndent(out, depth + 1);
        appendValue(out, entry, depth + 1);
        out += '\n';
    }
    appendIndent(out, depth);
    out += "</dict>";
}

void appendValue(std::string& out, const PropertyListValue& value, int depth) {
    // Each branch handles one alternative of the storage variant; the last else is the dictionary.
    std::visit(
        [&](const auto& stored) {
            using T = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<T, bool>) {
                out += stored ? "<true/>" : "<false/>";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Plain decimal with a leading '-' for negatives, the form readValue accepts.
                out += "<integer>" + std::to_string(stored) + "</integer>";
            } else if constexpr (std::is_same_v<T, double>) {
                out += "<real>" + formatReal(stored) + "</real>";
            } else if constexpr (std::is_same_v<T, std::string>) {
                appendTextElement(out, "string", stored);
            } else if constexpr (std::is_same_v<T, PropertyListValue::Data>) {
                // Data is always base64, whatever its bytes, so <data> never needs the encoding
                // attribute.
                out += "<data>" +
                       base64Encode(
                           std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size())) +
                       "</data>";
            } else if constexpr (std::is_same_v<T, PropertyListValue::Array>) {
                if (stored.empty()) {
                    out += "<array/>";
                    // Leaves only the lambda, after writing the self-closing form.
                    return;
                }
                out += "<array>\n";
                for (const auto& element : stored) {
                    appendIndent(out, depth + 1);
                    appendValue(out, element, depth + 1);
                    out += '\n';
                }
                appendIndent(out, depth);
                out += "</array>";
            } else {
                appendDictionary(out, stored, depth);
            }
        },
        value.storage());
}

// Reading ---------------------------------------------------------------------

struct DocumentDeleter {
    // Lets unique_ptr free the parsed document on every return and throw.
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

bool isNamed(const xmlNode* node, const char* name) {
    // An exact, case-sensitive match on the element's name.
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Comments and whitespace-only text count as blank; a text node with no content does too.
bool isBlank(const xmlNode* node) {
    if (node->type == XML_COMMENT_NODE) {
        return true;
    }
    if (node->type != XML_TEXT_NODE) {
        return false;
    }
    for (const xmlChar* c = node->content; c != nullptr && *c != 0; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') {
            return false;
        }
    }
    return true;
}

// The element children of a node; any other non-blank content is an error.
std::vector<const xmlNode*> elementChildren(const xmlNode* node) {
    std::vector<const xmlNode*> children;
    // Elements are kept in document order; any other node that is not blank, such as a processing
    // instruction, CDATA or real text, throws.
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            children.push_back(child);
        } else if (!isBlank(child)) {
            throw PropertyListFormatError("unexpected content inside <" +
                                          std::string(reinterpret_cast<const char*>(node->name)) + ">");
        }
    }
    return children;
}

// The element's text; only text and CDATA may sit inside it.
std::string elementText(const xmlNode* node) {
    std::string text;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        // Text and CDATA pieces are joined and comments dropped, so "<string>a<!--x-->b</string>"
        // reads as "ab".
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content != nullptr) {
                text += reinterpret_cast<const char*>(child->content);
            }
        } else if (child->type != XML_COMMENT_NODE) {
            throw PropertyListFormatError("unexpected content inside <" +
                                          std::string(reinterpret_cast<const char*>(node->name)) + ">");
        }
    }
    return text;
}

std::string textOf(const xmlNode* node) {
    // Read before the attribute is looked at, so misplaced content is reported first.
    std::string text = elementText(node);
    // xmlGetProp hands back an allocated copy, released with xmlFree before the possible throw
    // below.
    xmlChar* encoding = xmlGetProp(node, reinterpret_cast<const xmlChar*>("encoding"));
    if (encoding == nullptr) {
        return text;
    }
    const bool base64 = std::strcmp(reinterpret_cast<const char*>(encoding), "base64") == 0;
    xmlFree(encoding);
    if (!base64) {
        // Only base64 is known; any other attribute value is an error rather than being read as
        // plain text.
        throw PropertyListFormatError("unknown text encoding");
    }
    return base64Decode(text);
}

std::string_view trimmed(const std::string& text) {
    // Empty or whitespace-only text gives an empty view, which the number readers reject. The view
    // points into text, so text must outlive it.
    const auto first = text.find_first_not_of(" \t\n\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\n\r");
    return std::string_view(text).substr(first, last - first + 1);
}

PropertyListValue readValue(const xmlNode* node);

PropertyListValue::Dictionary readDictionary(const xmlNode* node) {
    PropertyListValue::Dictionary dictionary;
    const auto children = elementChildren(node);
    // Children alternate key and value; an odd count means the last key has no value.
    if (children.size() % 2 != 0) {
        throw PropertyListFormatError("a <dict> key without a value");
    }
    for (std::size_t i = 0; i < children.size(); i += 2) {
        // Only the key position is checked by name; a <key> in a value position reaches readValue
        // and fails there as an unknown element.
        if (!isNamed(children[i], "key")) {
            throw PropertyListFormatError("a <dict> value without a key");
        }
        std::string key = textOf(children[i]);
        // When a key repeats, its last value wins.
        dictionary.insert_or_assign(std::move(key), readValue(children[i + 1]));
    }
    return dictionary;
}

PropertyListValue readValue(const xmlNode* node) {
    if (isNamed(node, "true") || isNamed(node, "false")) {
        // Also throws for stray text inside, because elementChildren rejects any non-blank text.
        if (!elementChildren(node).empty()) {
            throw PropertyListFormatError("<true/> and <false/> are empty");
        }
        return PropertyListValue(isNamed(node, "true"));
    }
    if (isNamed(node, "integer")) {
        const std::string text = elementText(node);
        const std::string_view digits = trimmed(text);
        std::int64_t value = 0;
        // Base 10 only: " 42 " reads as 42, while "+1", "4.2" and "1e3" leave characters unread,
        // and "9223372036854775808" is out of int64 range; each of these throws.
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
            throw PropertyListFormatError("not an integer: " + text);
        }
        return PropertyListValue(value);
    }
    if (isNamed(node, "real")) {
        const std::string text = elementText(node);
        const std::string_view digits = trimmed(text);
        double value = 0.0;
        // The general format, so exponents such as "1e3" and the nan and inf words that formatReal
        // writes are read as well.
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
            throw PropertyListFormatError("not a real: " + text);
        }
        return PropertyListValue(value);
    }
    if (isNamed(node, "string")) {
        return PropertyListValue(textOf(node));
    }
    if (isNamed(node, "data")) {
        // Whitespace inside <data> is allowed because base64Decode skips it.
        const std::string bytes = base64Decode(elementText(node));
        return PropertyListValue(PropertyListValue::Data(bytes.begin(), bytes.end()));
    }
    if (isNamed(node, "array")) {
        PropertyListValue::Array array;
        // Each element child is read recursively, in order; an empty <array/> gives an empty
        // array.
        for (const xmlNode* child : elementChildren(node)) {
            array.push_back(readValue(child));
        }
        return PropertyListValue(std::move(array));
    }
    if (isNamed(node, "dict")) {
        return PropertyListValue(readDictionary(node));
    }
    throw PropertyListFormatError("unknown element <" +
                                  std::string(reinterpret_cast<const char*>(node->name)) + ">");
}

} // namespace

std::string writePropertyList(const PropertyListValue::Dictionary& dictionary) {
    // The root element is always <plist> holding one dictionary, the only shape readPropertyList
    // accepts.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    appendDictionary(out, dictionary, 0);
    out += "\n</plist>\n";
    return out;
}

PropertyListValue::Dictionary readPropertyList(std::string_view text) {
    // xmlReadMemory takes the length as an int, so longer text cannot be passed to it.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw PropertyListFormatError("the file is too large");
    }
    static std::once_flag parserInitialised;
    // libxml2 is initialised once for the process, before the first parse.
    std::call_once(parserInitialised, [] { xmlInitParser(); });
    // No network, no entity expansion, no DTD loading; libxml2 keeps its
    // default limits on depth and sizes.
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // With errors and warnings silenced, the reason is taken from libxml2's last error record.
    if (!document) {
        const xmlError* error = xmlGetLastError();
        std::string reason = "not well-formed XML";
        if (error != nullptr && error->message != nullptr) {
            reason += std::string(": ") + error->message;
            // Trailing newlines and spaces are cut so the reason fits on one log line.
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
                reason.pop_back();
            }
        }
        throw PropertyListFormatError(reason);
    }
    // A DOCTYPE that only names an external DTD is accepted; one whose internal subset holds
    // declarations is refused.
    if (document->intSubset != nullptr && document->intSubset->children != nullptr) {
        throw PropertyListFormatError("document type declarations are not accepted");
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !isNamed(root, "plist")) {
        throw PropertyListFormatError("the root element is not <plist>");
    }
    const auto children = elementChildren(root);
    // Exactly one child, and it must be a <dict>; an empty <plist> or a top-level array is
    // refused.
    if (children.size() != 1 || !isNamed(children[0], "dict")) {
        throw PropertyListFormatError("the property list does not hold one <dict>");
    }
    return readDictionary(children[0]);
}

} // namespace Dotfield
