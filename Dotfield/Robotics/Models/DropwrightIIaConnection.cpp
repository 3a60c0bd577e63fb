// DropwrightIIa: setting up the link to the three motors.

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Dotfield/Robotics/Models/DropwrightIIa.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Dotfield/Robotics/SmartMotor/AnimaticsCommands.hpp"

namespace Dotfield {

std::shared_ptr<SerialPort> DropwrightIIa::retrieveSerialPort(const SerialPortOpener& openSerialPort) {
    std::shared_ptr<SerialPort> port;
    // Motors met anew: their buffers' sizes are found again.
    contourBufferSizes_ = {};
    try {
        // Motors fresh from power-on listen at 9600 baud; ones already switched
        // do not answer there, and the set-up goes on at 38400 all the same.
        port = openSerialPort({portName, initialBaudRate, false});
        bool answered = true;
        try {
            // Its answer is read too: left on the line, it would come in
            // front of the next frame's echo.
            queryInteger(*port, "Rh", MotorPosition::xMotor);
        } catch (const CommunicationsError& error) {
            answered = !answeredNothing(error);
        }
        if (answered) {
            try {
                exchangeAnimaticsFrame(animaticsCommandBytes("BAUD38400", MotorPosition::allMotors), *port);
            } catch (const CommunicationsError&) {
                // Motors that missed it are found out at 38400 below.
            }
        }
        port->closeSerialPort();
        port = openSerialPort({portName, workingBaudRate, false});

        for (const MotorPosition motor : {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor}) {
            const auto mode = [&] { return queryInteger(*port, "RMODE", motor); };
            if (agreedReading(mode, "motor mode") == contourModeValue) {
                Diagnostics::printWithContext(std::string("Stuck in contouring mode in ") + axisLetter(motor));
                exchangeAnimaticsFrame(animaticsCommandBytes("MP", motor), *port);
            }
        }
        return port;
    } catch (...) {
        // A link left open would keep the adapter claimed, and every later
        // connection would fail to open it.
        if (port) {
            port->closeSerialPort();
        }
        throw Diagnostics::logAndReturnError(CommunicationsError::failedStatusCheck());
    }
}

void DropwrightIIa::disconnectFromSerialPort() {
    if (const std::shared_ptr<SerialPort> port = serialPort()) {
        port->closeSerialPort();
    }
}

} // namespace Dotfield
