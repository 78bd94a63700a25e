// What the game's own sshd tells the door it starts, through the
// environment it sets for the session (the caller cannot add to it: the
// instance accepts no variable of the client's, nor the account's own):
// SSH_CONNECTION, where the caller's connection comes from, and
// SSH_USER_AUTH, the file where ExposeAuthInfo lists how the caller was
// let in, with the public key when it was by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flan {

// "203.0.113.5 port 40512" from SSH_CONNECTION ("ADDRESS PORT ADDRESS
// PORT"); nullopt when it is not set.
std::optional<std::string> SshCallerAddress();

// The key of the first "publickey TYPE BASE64" line of an ExposeAuthInfo
// file, as "TYPE BASE64"; nullopt when the caller came in another way.
std::optional<std::string> KeyOfAuthInfo(std::string_view auth_info);

}  // namespace flan
