#pragma once
// The exchanges every electronics command is made of, over the serial link:
// a write of the whole command (whatever waited on the line before it is
// dropped), and reads of a stated number of reply bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Dotfield/Instrument/SerialLink/SerialPort.hpp"

namespace Dotfield {

void writeElectronicsCommand(const std::vector<std::uint8_t>& command, SerialPort& serialPort);

// The whole reply to one command (a reading): exactly byteCount bytes with
// nothing behind them once the line has gone quiet; refused (wrongByteCount,
// the line settled) when more come.
std::vector<std::uint8_t> readElectronicsReply(std::size_t byteCount, SerialPort& serialPort);

// The next byteCount bytes of a stream the electronics send on their own
// pace (a sweep's records), whatever follows them; the stream's end is
// checked with requireQuietLineAfterStream.
std::vector<std::uint8_t> readElectronicsStream(std::size_t byteCount, SerialPort& serialPort);

// The end of a stream of streamBytes bytes: refused (wrongByteCount, the
// line settled) unless the line goes quiet after it, as a noise byte inside
// the stream leaves its last byte behind.
void requireQuietLineAfterStream(std::size_t streamBytes, SerialPort& serialPort);

// Writes the command and reads its one-byte acknowledgement, which must be
// expectedReply; another byte is CommunicationsError.corruptedResponse, once
// the line has settled. The line is not waited on behind an acknowledgement
// that matches: it is the command's only reply, and whatever follows it is
// dropped before the next command.
void sendElectronicsCommandCheckingReply(const std::vector<std::uint8_t>& command, std::uint8_t expectedReply,
                                         SerialPort& serialPort);

// Reads and drops up to byteCount bytes that are still on their way (the rest
// of a reply the host no longer wants), so they cannot be taken for the reply
// to the next command. Stops early once the line stays quiet for the link's
// wait; errors end it silently.
void drainElectronicsReply(std::size_t byteCount, SerialPort& serialPort);

} // namespace Dotfield
