#include "UI/ZKNetworkDiagram.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/ViewState/ZKPertTableStyle.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/LayerRenderer.h"
#include "Platform/Layers/Transaction.h"
#include "UI/ZKCAPertCanvas.h"
#include "UI/ZKGraphLayout.h"

#include <cmath>
#include <cstdlib>

namespace zk {

namespace {

constexpr double networkPointsPerInch = 72;
// Graphviz's inches to the view's node cells.
constexpr double columnPitchDivisor = 1.1;
constexpr double rowPitchDivisor = 0.6;
constexpr double layoutTimeLimitSeconds = 30;

} // namespace

void placeNetworkNodes(ZKCAPertCanvas& canvas, const ZKGraphLayout& layout)
{
    ZKTableSize table = canvas.taskTableStyle() ? canvas.taskTableStyle()->tableSize() : ZKTableSize{200, 39};
    double cellWidth = table.width + 30, cellHeight = table.height + 20;
    for (ZKCAPertCell* cell : canvas.allCells()) {
        cellHeight = std::max(cellHeight, cell->tableLayer()->frame().height());
        if (ZKCAPertCell* end = cell->existingEndCell())
            cellHeight = std::max(cellHeight, end->tableLayer()->frame().height());
    }
    double endShift = (table.width - 30) * 0.5 - 40;
    ZKScenario* scenario = canvas.scenario().get();
    for (const ZKGraphLayoutNode& node : layout.nodes) {
        if (node.name.size() < 2 || !scenario)
            continue;
        int64_t id = std::strtoll(node.name.c_str() + 1, nullptr, 10);
        Ref<ZKTask> task = scenario->taskWithIdentifier(id);
        ZKCAPertCell* cell = task ? canvas.cellForTask(*task) : nullptr;
        if (cell && node.name[0] == 'e')
            cell = cell->endCell();
        if (!cell)
            continue;
        // The layout's own numbers: inches, y as Graphviz counts it.
        float x = static_cast<float>(node.frame.midX() / networkPointsPerInch);
        float y = static_cast<float>((layout.size.height - node.frame.midY()) / networkPointsPerInch);
        double X = std::ceil(x / columnPitchDivisor * cellWidth), Y = std::ceil(y / rowPitchDivisor * cellHeight);
        if (node.name[0] == 'e')
            X -= endShift;
        Layer* table = cell->tableLayer();
        if (table->isHidden()) {
            TransactionScope scope;
            table->setPosition({X, Y});
            table->setHidden(false);
        } else {
            table->setPosition({X, Y});
        }
    }
    canvas.updateLines();
}

Ref<ZKCAPertCanvas> layOutNetworkDiagram(ZKScenario& scenario, bool showCriticalPath, Error* error)
{
    auto canvas = make<ZKCAPertCanvas>();
    canvas->setBackgroundColor({1, 1, 1, 1});
    canvas->setScenario(Ref<ZKScenario>(&scenario));
    canvas->setTaskTableStyle(ZKPertTableStyle::defaultTaskStyle());
    canvas->setMilestoneTableStyle(ZKPertTableStyle::defaultMilestoneStyle());
    canvas->setGroupTableStyle(ZKPertTableStyle::defaultGroupStyle());
    canvas->setShowCriticalPath(showCriticalPath);
    // A split task shows as one node: its pieces are not tasks of the graph.
    canvas->setFilterPredicate([](const ZKTask& task) { return !task.isSplitChunk(); });
    for (ZKCAPertCell* cell : canvas->allCells())
        cell->tableLayer()->layoutIfNeeded();
    std::optional<ZKGraphLayout> layout = layoutGraph(canvas->graphAsDOT(), "dot", layoutTimeLimitSeconds, error);
    if (!layout)
        return nullptr;
    placeNetworkNodes(*canvas, *layout);
    return canvas;
}

Rect networkDiagramArea(ZKCAPertCanvas& canvas)
{
    canvas.layoutIfNeeded();
    Rect area;
    for (const Ref<Layer>& layer : canvas.sublayers())
        if (!layer->isHidden())
            area = area.unionWith(layer->frame());
    return area.insetBy(-24, -24).integral();
}

Ref<Image> renderNetworkDiagram(ZKCAPertCanvas& canvas, double scale)
{
    Rect area = networkDiagramArea(canvas);
    canvas.setBounds(area);
    canvas.setPosition({area.midX(), area.midY()});
    return renderLayerToImage(canvas, area, scale);
}

bool writeNetworkDiagramPNG(ZKScenario& scenario, const std::string& path, double scale, Error* error)
{
    Ref<ZKCAPertCanvas> canvas = layOutNetworkDiagram(scenario, true, error);
    if (!canvas)
        return false;
    Ref<Image> image = renderNetworkDiagram(*canvas, scale);
    if (!image || !image->writePNG(path)) {
        if (error)
            *error = Error("ZKNetworkDiagram", 1, "Could not write the network diagram to " + path);
        return false;
    }
    return true;
}

} // namespace zk
