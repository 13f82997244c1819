// The program-wide service pointers of ui_services.h and device_api.h.
#include "app/services/device_api.h"
#include "app/services/ui_services.h"

namespace kiptel {

std::string ControlName(std::string_view array, int index) {
  std::string name(array);
  name.push_back('_');
  name.append(std::to_string(index));
  return name;
}

UiServices& Ui() {
  static UiServices services;
  return services;
}

DeviceApi*& Device() {
  static DeviceApi* device = nullptr;
  return device;
}

}  // namespace kiptel
