#pragma once
// A reading of a positioner's controllers that the program acts on (an axis
// stopped, a fault, a switch reached, homing needed, a mode) must be one the
// line could not have made. Their replies carry no check that would reveal a
// changed value: a stray digit inside a status word, or a stray carriage
// return that ends a reply early, still reads as a well-formed value. So such
// a value is believed only when a second reading, asked at once after it,
// agrees with it. Two disturbances in a row that garble two readings alike
// are what no check can reveal.
//
// A refused reading (a garbled reply) is dropped and the value read again, at
// most mostAgreementReads times in all. A controller that answered nothing at
// all to the first read has stopped answering: that error ends the reading at
// once. A silence after it answered is taken for a disturbed line once; a
// second silence in a row ends it.

#include <exception>
#include <type_traits>
#include <utility>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"

namespace Dotfield {

inline constexpr int mostAgreementReads = 5;

// The failures among repeated reads of one value, and when they end it.
class ReadAttempts {
  public:
    // A reading came (whatever it said).
    void answered();
    // In the handler of a read's CommunicationsError: rethrows it when the
    // controller has stopped answering, else keeps it.
    void failed(const CommunicationsError& error);
    // Throws the last failure kept, or corruptedResponse when the readings
    // came but never settled.
    [[noreturn]] void giveUp() const;

  private:
    bool answered_ = false;
    std::exception_ptr lastFailure_;
};

// Logs that readings of a value never agreed.
void logDisagreement(const char* what);

namespace agreement {

// Two readings that are the same value agree.
struct Equal {
    template <typename Value> bool operator()(const Value& earlier, const Value& later) const {
        return earlier == later;
    }
};

template <typename Value, typename Read, typename Agree>
Value settle(ReadAttempts& attempts, Value previous, bool hasPrevious, int left, Read& read, Agree& agree,
             const char* what) {
    for (; left > 0; --left) {
        try {
            Value reading = read();
            attempts.answered();
            if (hasPrevious && agree(previous, reading)) {
                return previous;
            }
            previous = std::move(reading);
            hasPrevious = true;
        } catch (const CommunicationsError& error) {
            attempts.failed(error);
            hasPrevious = false;
        }
    }
    logDisagreement(what);
    attempts.giveUp();
}

} // namespace agreement

// The value two readings in a row agree on (==; the value default-
// constructible), read at most mostAgreementReads times. `read` throws
// CommunicationsError for a refused reply; what else it throws passes.
template <typename Read> std::invoke_result_t<Read&> agreedReading(Read&& read, const char* what) {
    ReadAttempts attempts;
    agreement::Equal equal;
    // (Not an optional: the compiler cannot always see it set before use.)
    return agreement::settle(attempts, std::invoke_result_t<Read&>{}, false, mostAgreementReads, read, equal,
                             what);
}

// One reading, taken as it comes when `takenAlone` accepts it (a value whose
// being wrong costs no more than asking again later, such as an axis still
// running for a wait); any other as two readings in a row agree on it, this
// one the first of them. `agree(earlier, later)` says whether two readings in
// a row agree (for a value that may change between them in known ways, such
// as a count that only grows); the earlier of the two is the answer.
template <typename Read, typename Accept, typename Agree = agreement::Equal>
std::invoke_result_t<Read&> readingOrAgreed(Read&& read, Accept&& takenAlone, const char* what,
                                            Agree agree = {}) {
    using Value = std::invoke_result_t<Read&>;
    ReadAttempts attempts;
    Value first{};
    try {
        first = read();
        attempts.answered();
    } catch (const CommunicationsError& error) {
        attempts.failed(error);
        return agreement::settle(attempts, Value{}, false, mostAgreementReads - 1, read, agree, what);
    }
    if (takenAlone(first)) {
        return first;
    }
    return agreement::settle(attempts, std::move(first), true, mostAgreementReads - 1, read, agree, what);
}

} // namespace Dotfield
