// Where a pointer height lies in a Join list: near the top or bottom edge the list scrolls by itself.
#pragma once

enum class ScrollZone { None, Up, Down };

// y and height are in the list's own units; depth is the zone's depth from each edge. Both edges are
// exclusive, and the top zone wins when the two overlap on a very short list.
ScrollZone scrollZoneAt(int y, int height, int depth);
