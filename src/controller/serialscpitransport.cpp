/*
 * Owns its serial device and forwards the transport's byte writes, reads and waits to it.
 */
#include "controller/serialscpitransport.h"

namespace rx::controller {

SerialScpiTransport::SerialScpiTransport(std::unique_ptr<SerialDevice> device, Clock &clock, QString name)
    : ScpiTransport(clock), device_(std::move(device)), name_(std::move(name))
{
}

} // namespace rx::controller
