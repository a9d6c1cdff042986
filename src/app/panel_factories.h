#pragma once

#include "app/floating_layer.h"
#include "checks/camera/paper_framing_panel.h"

namespace plomvex {

class PanelWindows;
class PointerPressMonitor;

// The factories of the panels the program has, over the desktop's window manager and
// press monitor (either may be missing). Both services must outlive the panels.
FloatingLayerFactories makeFloatingLayerFactories(PanelWindows* windows, PointerPressMonitor* presses);
// The paper-work mode's framing guide as a panel over the same window manager.
PaperGuideWindowMaker makePaperGuideWindows(PanelWindows* windows);

} // namespace plomvex
