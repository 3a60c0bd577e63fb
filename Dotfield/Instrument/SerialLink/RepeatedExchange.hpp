#pragma once
// One more try of an exchange that failed on a disturbed line. A device that
// sent back nothing at all (not one byte within the link's read time-out and
// its wait for bytes after it) has stopped answering: asking again would only
// wait out the same time-outs once more. A short, long or garbled answer is a
// disturbed line, not a lost one: the refused reply has been dropped and the
// line settled, so the question is asked once more.

#include <type_traits>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"

namespace Dotfield {

// Nothing came back: a wait that ran out empty, or a read of none of the
// bytes asked for.
bool answeredNothing(const CommunicationsError& error);

// Runs the attempt and, when it fails with a CommunicationsError, once more,
// unless nothing came back to the first: then its error is thrown as it is.
template <typename Attempt> std::invoke_result_t<Attempt&> repeatedOnceUnlessSilent(Attempt&& attempt) {
    try {
        return attempt();
    } catch (const CommunicationsError& error) {
        if (answeredNothing(error)) {
            throw;
        }
    }
    return attempt();
}

} // namespace Dotfield
