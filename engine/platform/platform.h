#pragma once
// Application, screen and device facade. The app fills it from SDL and the
// operating system; tests set the values they need.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Physical device orientation codes (stored in saved data; keep the values).
enum class DeviceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

enum class NetworkReachability : int { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaLocalAreaNetwork = 2 };

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

struct Platform {
  // Application.
  bool quitRequested = false;
  std::string version = "0.1.0";
  std::string identifier = "com.quillon.bouncer";
  std::string productName = "Bouncer";
  std::string persistentDataPath;  // writable: saves, caches
  std::string dataPath;            // read-only: shipped content
  std::string platformName = "Linux";
  NetworkReachability internetReachability = NetworkReachability::ViaLocalAreaNetwork;
  // Screen.
  int screenWidth = 1080;
  int screenHeight = 1920;
  float dpi = 160;
  int sleepTimeout = SleepTimeout::SystemSetting;
  // Device.
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  std::string deviceUniqueIdentifier;
  std::string operatingSystem;
  std::string deviceModel = "desktop";
  // The system's language as an English name (system_language.h).
  std::string systemLanguage = "English";

  // Vibration. A phone runs its vibrator; the desktop has none, so a request
  // is counted (tests read the count and the last duration) and the first one
  // is logged.
  int64_t vibrationCount = 0;
  int64_t lastVibrationMilliseconds = 0;

  void Quit() { quitRequested = true; }
  // Vibrates for `milliseconds` (nothing for 0 or less).
  void Vibrate(int64_t milliseconds);
  // Vibrates in a pattern of alternating pauses and pulses (milliseconds),
  // repeated from index `repeat` (-1: once).
  void Vibrate(std::span<const int64_t> pattern, int repeat);
};

// Fills the device fields from the machine: operating system text, a stable
// device id (kept in the data folder), data folders from the environment.
void DetectPlatform(Platform& platform);

}  // namespace engine
