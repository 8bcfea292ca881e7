#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uFrameSearchbar.h"

#include <algorithm>

namespace {

// Where the search bar stands at the top left of the map controls, and how wide it grows:
// the terminal opens 8 px below it with its width.
constexpr int cSearchbarLeft = 8;
constexpr int cSearchbarBottom = 48;
constexpr int cSearchbarMinWidth = 300;
constexpr int cSearchbarMaxWidth = 450;
constexpr int cTerminalGap = 8;

} // namespace

TFrameFloat_Terminal* TFrameMap::GetTerminal() {
    if (auto* open = fFloatingFrames->InstanceOf<TFrameFloat_Terminal>()) {
        open->setVisible(true);
        return open;
    }
    auto* terminal = FrameFloatFactory<TFrameFloat_Terminal>();
    if (fSearchBar) {
        const QRect bar = fSearchBar->geometry();
        terminal->resize(bar.width(), terminal->height());
        PositionFloatFrameXY(terminal, bar.left(), bar.bottom() + 1 + cTerminalGap);
    } else {
        const int width = std::clamp(layoutMapControls->width() / 2 - cSearchbarLeft, cSearchbarMinWidth,
                                     cSearchbarMaxWidth);
        terminal->resize(width, terminal->height());
        PositionFloatFrameXY(terminal, cSearchbarLeft, cSearchbarBottom + cTerminalGap);
    }
    terminal->show();
    terminal->raise();
    return terminal;
}
