#pragma once
// The text a person is shown for the server's error answer ('boko'): the server's own words,
// except where they mean nothing to a user. A stored network the server cannot read is
// damage, and the text says how to learn a new one. The trainer and the editor show these.
#include <string>

#include "platform/core/message.h"

namespace typing {

inline constexpr const char* kDamagedNetworkText =
    "The stored network is damaged: its file cannot be read, so no typing can be judged with "
    "it. Learn it again in Clavito: record your typings and the impostors' (\"Clear all\" "
    "starts from no word) and press \"Launch Learning\"; the new network replaces the "
    "damaged one.";

std::string ServerErrorText(const platform::Message& boko);

}  // namespace typing
