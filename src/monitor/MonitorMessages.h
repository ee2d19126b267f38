/*
 * Status lines, log events and operator messages as printf-style templates. MonitorEngine::problem
 * pairs an event with a message: it hands the log the host name and then the address, and gives
 * the message only the PDH status. The number and order of placeholders in a text therefore have
 * to match the arguments at its point of use.
 */
#pragma once

// The texts of connection and sampling: events for the log and messages for the operator.
namespace velkaro::messages {

// sampleCycle shows this when a cycle fails, just before it clears the display.
inline constexpr const char* kNotConnected = "Not connected...";
inline constexpr const char* kLookingUp = "Looking up computer...";
inline constexpr const char* kConnectingTo = "Connecting to %s...";
inline constexpr const char* kQuerying = "Querying %s...";
inline constexpr const char* kConnectedStatus = "Connected to %s...";

inline constexpr const char* kEventConnected = "Connected to %s (%s)";
inline constexpr const char* kEventUnableToResolve = "Unable to resolve %s";
inline constexpr const char* kCouldNotResolve = "Could not resolve %s";
inline constexpr const char* kEventErrorConnecting = "Error connecting to %s (%s)";
inline constexpr const char* kUnableToConnect =
    "Unable to connect to %s.\n\nSee the section 'Connection Problems' in the Documentation for "
    "more information.";
inline constexpr const char* kEventNoQuery = "Unable to create PDH query for %s (%s)";
inline constexpr const char* kNoQuery = "Unable to create PDH query";
inline constexpr const char* kEventUnableToQuery = "Unable to query %s (%s) (PdhAddCounter)";

// The first %s receives the host name and the second the address, in the order problem() passes
// them.
inline constexpr const char* kEventLostCollect =
    "Connection to host %s (%s) lost (PdhCollectQueryData)";
inline constexpr const char* kEventLostFormatted =
    "Connection to host %s (%s) lost (PdhGetFormattedCounterValue)";
inline constexpr const char* kEventLostEnum =
    "Connection to host %s (%s) was lost (PdhEnumObjectItems)";
inline constexpr const char* kEventLostAdd = "Connection to host %s (%s) was lost (PdhAddCounter)";

// "Connection to host was lost (<call>, <status>)." and the two likely causes.
inline constexpr const char* kLostAddCounter =
    "Connection to host was lost (PdhAddCounter, %d).\n\n1) The physical network connection was "
    "interrupted\n2) The machine is no longer up";
inline constexpr const char* kLostCollect =
    "Connection to host was lost (PdhCollectQueryData, %d).\n\n1) The physical network "
    "connection was interrupted\n2) The machine is no longer up";
// Reported only when the processor load cannot be read; other counters that fail to format count
// as 0 and the connection goes on.
inline constexpr const char* kLostFormatted =
    "Connection to host was lost (PdhGetFormattedCounterValue, %d).\n\n1) The physical network "
    "connection was interrupted\n2) The machine is no longer up";
// Used when listing the process instances returns a status other than success or PDH_MORE_DATA.
inline constexpr const char* kLostEnum =
    "Connection to host was lost (PdhEnumObjectItems, %d).\n\n1) The physical network "
    "connection was interrupted\n2) The machine is no longer up";

inline constexpr const char* kEventHostListOn = "Host list activated";
inline constexpr const char* kEventHostListOff = "Host list deactivated";

}  // namespace velkaro::messages
