/*
 * Holds the fixed messages shared by the web dialogs, kept as plain C strings that the dialogs
 * convert with fromLatin1 or pass to a prompt.
 */
#pragma once

// What the dialogs of the maker's web services say.
namespace velkaro::webtext {

inline constexpr const char* kConnecting = "Connecting to server...";
inline constexpr const char* kNotResolved = "The server name or address could not be resolved";
inline constexpr const char* kNoUpdate = "No update is available";
// %1 is filled by QString::arg with the version read from the server's file, so the marker must
// survive any rewording.
inline constexpr const char* kVersionAvailable = "Version %1 is available";
inline constexpr const char* kConnectionEstablished = "Connection established";
inline constexpr const char* kFillOutForm = "Click on submit after you have filled out the form";
inline constexpr const char* kTransferFailed = "Unable to complete transfer, try again later";
inline constexpr const char* kMustBeConnected =
    "You must be connected to the internet for this to work";

}  // namespace velkaro::webtext
