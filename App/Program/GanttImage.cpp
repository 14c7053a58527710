#include "App/Program/GanttImage.h"

#include "Model/Plan/ZKScenario.h"
#include "Platform/Graphics/GuiEnvironment.h"
#include "Platform/Graphics/Image.h"
#include "UI/ZKStaticGanttChart.h"

#include <cstdio>

namespace zk {

bool writeGanttImage(ZKScenario& scenario, const std::string& path)
{
    ensureGuiEnvironment();
    // One point per hour: a working day is 24 points wide.
    auto chart = make<ZKStaticGanttChart>(Ref<ZKScenario>(&scenario), 3600.0);
    const double scale = 2;
    chart->setBackingScale(scale);
    Size size = chart->contentSize();
    chart->setVisibleRect({0, 0, size.width, size.height});
    Ref<Image> image = chart->renderToImage({0, 0, size.width, size.height}, scale);
    if (!image || !image->writePNG(path)) {
        std::fprintf(stderr, "zarvik: cannot write the Gantt chart to %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace zk
