/*
 * Maps a pointer height in a Join list to its top or bottom auto-scroll zone.
 */
#include "main_window/join_tab_scroll_zone.h"

ScrollZone scrollZoneAt(int y, int height, int depth) {
    if (y > 0 && y < depth) return ScrollZone::Up;
    if (y > height - depth && y < height) return ScrollZone::Down;
    return ScrollZone::None;
}
