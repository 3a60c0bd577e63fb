#pragma once
// Exchanging bytes over an open serial port. Every driver call runs on the
// port's own queue; the operations nest (an exchange waits for bytes, the wait
// drains a partial reply, the terminator read loops over both) and the nested
// calls run directly because they already hold the queue. Failures are
// CommunicationsError; a failed exchange leaves the port open and usable.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Dotfield/Instrument/SerialLink/SerialPort.hpp"
#include "adapterdriver/adapterdriver.h"

namespace Dotfield {

// AD_Read or AD_Write.
using CommunicationFunction = AD_STATUS (*)(AD_HANDLE handle, void* buffer, std::uint32_t bytesToTransfer,
                                            std::uint32_t* bytesTransferred);

// One write (bytes present: whatever waits in the receive queue is discarded
// first, so that no earlier reply can answer this question; then the first
// numberOfBytes of them are written, and the result is empty) or one read (bytes absent: exactly
// numberOfBytes are returned). A read that times out empty waits for the bytes and reads once more. Throws
// failedStatusCheck or wrongByteCount.
std::vector<std::uint8_t>
genericSerialCommunication(const std::optional<std::vector<std::uint8_t>>& bytesToReadOrWrite,
                           std::size_t numberOfBytes, SerialPort& serialPort,
                           CommunicationFunction communicationFunction);

// Returns once at least byteCount bytes wait in the receive queue. When the
// wait runs out with too few, those are read and dropped (wrongByteCount);
// with none, readWriteTimeout.
void waitForBufferedBytesOnSerialPort(std::size_t byteCount, SerialPort& serialPort);

// The number of bytes waiting in the receive queue. Throws failedStatusCheck.
std::uint32_t bytesAvailableOnSerialPort(SerialPort& serialPort);

// Reads and drops every byte waiting in the receive queue (a reply that came
// after its exchange gave up, the rest of a long reply, bytes nobody asked
// for), until the line has stayed quiet for a few characters' time on the
// link's clock (at most a tenth of a second), and says so in the log;
// returns them. Returns at once when nothing waits. A failing queue status
// is left to the next driver call to report.
std::vector<std::uint8_t> discardWaitingBytes(SerialPort& serialPort);

// After a reply was refused (too long, garbled, not the question's): drops
// what the device still sends of it, until the line has stayed quiet for a
// settling time that spans many characters, so that the rest of the refused
// reply cannot answer the next exchange. Waits on the link's clock, waking
// when bytes come. Bounded against a device that never stops (half a
// second); says what it dropped in the log and returns it.
std::vector<std::uint8_t> settleLineAfterRefusedReply(SerialPort& serialPort);

// The echo of bytes just written: exactly as many bytes, equal to them.
// Another count is wrongByteCount; other bytes (the rest of an earlier reply
// read in its place) are corruptedResponse with the bytes written expected,
// after the line has settled. A refused echo is a garbled line, not a lost
// device: the outputs stay as they are.
void readEcho(const std::vector<std::uint8_t>& written, SerialPort& serialPort);

// Whether the line has gone quiet after the bytes read so far: since the
// packet that brought the last of them, the adapter sent packets without
// payload spanning more than a character's time at the line's speed
// (quietPacketsForQuietLine: it had no byte from the line then, so nothing
// sent back to back with them is still on its way), and no byte waits.
// False as soon as a byte waits (it stays in the receive queue), or when the
// adapter shows no quiet line within half a second. Right after a reply it
// takes two latency periods (three at 9600 baud); once the line has been
// quiet that long, nothing.
bool lineWentQuiet(SerialPort& serialPort);

// One reply of a fixed length whose reader confirms it otherwise (a second
// reading that must agree, a strict form): exactly byteCount bytes with
// nothing waiting behind them now, without waiting for the line to go quiet.
// Bytes behind them are dropped (the line settled) and the reply refused
// with wrongByteCount (the count asked, the count that came). A refused
// reply is a garbled line, not a lost device: the outputs stay as they are.
std::vector<std::uint8_t> readWholeReply(std::size_t byteCount, SerialPort& serialPort);

// One whole reply of a fixed length that nothing else confirms: exactly
// byteCount bytes with nothing behind them once the line has gone quiet
// (readCheckedReply accepting every frame).
std::vector<std::uint8_t> readReplyOnQuietLine(std::size_t byteCount, SerialPort& serialPort);

// One whole reply of a fixed form (a frame with its start byte, address and
// checksum, or the plausible range of its fields, where the protocol has
// them): exactly byteCount bytes that `checks` accepts, with nothing behind
// them once the line has gone quiet (lineWentQuiet; a noise byte inside a
// frame pushes its last byte behind the rest). A reply that does not check
// is dropped, the line settled and the bytes logged; it is refused with
// wrongByteCount (bytes behind it) or corruptedResponse (the bytes received).
// A refused reply is a garbled line, not a lost device: the outputs stay as
// they are.
std::vector<std::uint8_t>
readCheckedReply(std::size_t byteCount, const std::function<bool(const std::vector<std::uint8_t>&)>& checks,
                 SerialPort& serialPort);

// One whole terminated reply: readBytesUntilTerminator's bytes, refused with
// corruptedResponse when they hold the terminator before their end (two
// replies run together) or when the line does not go quiet behind them
// (lineWentQuiet; what follows is dropped, the line settled, and the error's
// received bytes hold it too).
std::vector<std::uint8_t> readTerminatedReply(std::uint8_t terminator, SerialPort& serialPort);

// The most a terminated reply may hold. The instruments' text replies are a
// few dozen bytes; a stream this long without its terminator is noise.
inline constexpr std::size_t longestTerminatedReply = 4096;

// Reads until the last byte read is the terminator; returns everything read,
// the terminator last. A silence ends it with the wait's error; bytes that
// reach longestTerminatedReply without ending in the terminator end it with
// corruptedResponse (the terminator expected, the bytes received).
std::vector<std::uint8_t> readBytesUntilTerminator(std::uint8_t terminator, SerialPort& serialPort);

// Writes the command and reads its echo (not compared); one more try of the
// pair when either fails, whose error is then thrown.
void writeBytesWithRetry(const std::vector<std::uint8_t>& command, SerialPort& serialPort);

} // namespace Dotfield
