#pragma once
// Where the serial settings live in the options file, and what a missing key means.

namespace tellora::comm_settings {

inline constexpr const char* kSection = "CommPortSettings";

inline constexpr const char* kConnectorKey = "Connector";
inline constexpr const char* kBaudRateKey = "BAUDRate";
inline constexpr const char* kDataBitsKey = "DataBits";
inline constexpr const char* kParityKey = "Parity";
inline constexpr const char* kStopBitsKey = "StopBits";
inline constexpr const char* kWriteDelayKey = "WriteDelay";

inline constexpr const char* kDefaultConnector = "COM1:";
inline constexpr const char* kDefaultBaudRate = "9600";
inline constexpr const char* kDefaultDataBits = "8";
inline constexpr const char* kDefaultParity = "None";
inline constexpr const char* kDefaultStopBits = "1";
inline constexpr int kDefaultWriteDelayMs = 100;

}  // namespace tellora::comm_settings
