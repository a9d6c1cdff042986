#pragma once

#include "app/floating_layer.h"

namespace plomvex {

class PanelWindows;
class PointerPressMonitor;

// The factories of the panels the program has, over the desktop's window manager and
// press monitor (either may be missing). Both services must outlive the panels.
FloatingLayerFactories makeFloatingLayerFactories(PanelWindows* windows, PointerPressMonitor* presses);

} // namespace plomvex
