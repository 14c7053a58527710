#pragma once
// The network diagram of a scenario laid out and drawn without a window:
// a canvas with a node for every task, laid out by Graphviz `dot` with the
// placement rules of the network view, its lines drawn, rendered to a
// bitmap or a PNG file. The program's image export and the image checks use
// it.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <string>

namespace zk {

class Image;
class ZKCAPertCanvas;
struct ZKGraphLayout;
class ZKScenario;

// Moves every node of the canvas to its place in a layout, as the network
// view does: plain-format inches scaled by the node cell size; new nodes
// appear in place. Then redraws the lines.
void placeNetworkNodes(ZKCAPertCanvas& canvas, const ZKGraphLayout& layout);

// A canvas for the scenario with the default node styles, laid out by
// `dot`; null with an error when the layout fails.
Ref<ZKCAPertCanvas> layOutNetworkDiagram(ZKScenario& scenario, bool showCriticalPath, Error* error = nullptr);
// The area the nodes and lines cover, with a margin.
Rect networkDiagramArea(ZKCAPertCanvas& canvas);
// The diagram on white at `scale` pixels per point.
Ref<Image> renderNetworkDiagram(ZKCAPertCanvas& canvas, double scale);
// Lays out and writes a PNG; false with an error when either step fails.
bool writeNetworkDiagramPNG(ZKScenario& scenario, const std::string& path, double scale, Error* error = nullptr);

} // namespace zk
