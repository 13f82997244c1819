// The program-wide service pointers of ui_services.h and device_api.h.
#include "app/common/device_api.h"
#include "app/common/ui_services.h"

namespace kiptel {

UiServices& Ui() {
  static UiServices services;
  return services;
}

DeviceApi*& Device() {
  static DeviceApi* device = nullptr;
  return device;
}

}  // namespace kiptel
