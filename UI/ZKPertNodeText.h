#pragma once
// The text layers of network nodes: made, filled and measured here, held by
// the nodes as plain layers, so that nodes deal in strings and sizes only.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"

#include <string>

namespace zk {

class Layer;

// A text layer on one line (clipped) or wrapped to its width.
Ref<Layer> newNodeTextLayer(bool wrapped);
// Shows `text` in the node font at `size` points in `color`; on one line
// it is cut with an ellipsis to the layer's width.
void setNodeText(Layer& layer, const std::string& text, double size, const RGBAColor& color);
void setNodeTextWrapped(Layer& layer, bool wrapped);
// The colour the layer's text is shown in.
RGBAColor nodeTextColor(const Layer& layer);
// The advance of one line and the height of one line in the node font.
double nodeTextWidth(const std::string& text, double size);
double nodeTextLineHeight(double size);
// Ascender plus (negative) descender plus leading of the node font.
double nodeFontMinimumHeight(double size);
// The height of the text broken into lines for `width`.
double nodeTextWrappedHeight(const std::string& text, double size, double width);

} // namespace zk
