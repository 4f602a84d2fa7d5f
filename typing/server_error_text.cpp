/*
 * Compares the whole error text with the protocol's constant, so a longer or reworded message
 * passes through unchanged.
 */
#include "typing/server_error_text.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace typing {

std::string ServerErrorText(const platform::Message& boko) {
  std::string text = protocol::ErrorText(boko);
  if (text == protocol::ERR_NETWORK_FILE_UNREADABLE) return kDamagedNetworkText;
  return text;
}

}  // namespace typing
