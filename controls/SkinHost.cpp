#include "controls/SkinHost.h"

namespace skin {

Host& GetHost() {
  static Host host;
  return host;
}

void SendToView(int id, WPARAM wParam) {
  if (GetHost().view) SendMessageA(GetHost().view, UINT(id), wParam, 0);
}

void PostToView(int id, WPARAM wParam) {
  if (GetHost().view) PostMessageA(GetHost().view, UINT(id), wParam, 0);
}

}  // namespace skin
