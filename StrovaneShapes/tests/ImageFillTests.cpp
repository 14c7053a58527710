#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/Images/ImageFill.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

struct SolidGraphic : zk::test::RecordingGraphic {
    Rect bounds;
    Rect geometricBounds() const override { return bounds; }
};

Ref<ImageReference> referenceOfSize(int width, int height)
{
    auto reference = make<ImageReference>();
    reference->setImage(make<Image>(width, height, 1));
    return reference;
}

Ref<ImageFill> fillIn(const Ref<SolidGraphic>& graphic, const Ref<ImageReference>& reference)
{
    auto fill = make<ImageFill>();
    fill->setImageReference(reference);
    fill->setSolidGraphic(graphic.get());
    return fill;
}

} // namespace

TEST(ImageFill, PropertyListForms)
{
    auto fresh = make<ImageFill>();
    EXPECT_TRUE(fresh->propertyListRepresentation().empty());
    fresh->setImageOpacity(0.5, nullptr);
    EXPECT_EQ(fresh->propertyListRepresentation(), (ValueDictionary{{"Opacity", 0.5}}));

    auto tiled = make<ImageFill>();
    tiled->setImageSizing(DTImageSizingTiled, nullptr);
    tiled->setImageScaleSize({0.5, 0.5}, nullptr);
    EXPECT_EQ(tiled->propertyListRepresentation(), (ValueDictionary{{"TiledImage", "YES"}, {"Scale", 0.5}}));

    auto manual = make<ImageFill>();
    manual->setImageSizing(DTImageSizingManual, nullptr);
    manual->setLockScale(true, nullptr);
    manual->setImageScaleSize({2, 3}, nullptr);
    manual->setImageOffset({0.25, 0}, nullptr);
    ValueDictionary written = manual->propertyListRepresentation();
    EXPECT_EQ(written["Scale"], Value(2.0));
    EXPECT_EQ(written["ScaleY"], Value(3.0));
    EXPECT_EQ(written["Offset"], Value("{0.25, 0}"));
    EXPECT_EQ(written["StretchImage"], Value(false));

    // Read into a fill whose graphic is known: an unlocked natural-size
    // image shows the stored scale at the stored size.
    auto graphic = make<SolidGraphic>();
    graphic->bounds = {0, 0, 200, 100};
    auto read = fillIn(graphic, referenceOfSize(100, 50));
    Value back = zk::test::throughPlistlib(Value(ValueDictionary{{"ManualSizeImage", "YES"}, {"Scale", 2}}));
    read->loadPropertyListRepresentation(back.dictionaryValue(), nullptr);
    EXPECT_EQ(read->imageScaleSize(), (Size{2, 2}));
    EXPECT_EQ(read->imageCropSize(), (Size{1, 1}));

    PropertyListImportContext version10(10), version11(11);
    ValueDictionary tiledForm{{"TiledImage", "YES"}, {"Offset", "{0.5, 0.5}"}};
    read->loadPropertyListRepresentation(tiledForm, &version10);
    EXPECT_EQ(read->imageOffset(), (Point{-1, 1}));
    read->loadPropertyListRepresentation(tiledForm, &version11);
    EXPECT_EQ(read->imageOffset(), (Point{0.5, 0.5}));
}

TEST(ImageFill, ScalesOffsetsAndUndo)
{
    auto graphic = make<SolidGraphic>();
    graphic->bounds = {0, 0, 300, 150};
    auto fill = fillIn(graphic, referenceOfSize(100, 100));

    UndoManager undo;
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    fill->setImageOffset({0.1, 0}, &undo);
    undo.endUndoGrouping();
    EXPECT_EQ(fill->imageSizing(), DTImageSizingManual);
    undo.undo();
    EXPECT_EQ(fill->imageSizing(), DTImageSizingStretched);
    EXPECT_EQ(fill->imageOffset(), (Point{0, 0}));

    fill->setComputedScale({1, 1}, nullptr);
    EXPECT_EQ(fill->imageSizing(), DTImageSizingManual);
    Size seen = fill->computedScale();
    fill->setLockScale(true, nullptr);
    EXPECT_EQ(fill->computedScale(), seen);

    fill->resetForNewImageSizing(DTImageSizingTiled, nullptr);
    EXPECT_EQ(fill->imageScaleSize(), (Size{0.75, 0.75}));
    graphic->bounds = {0, 0, 1000, 1000};
    fill->resetForNewImageSizing(DTImageSizingTiled, nullptr);
    EXPECT_EQ(fill->imageScaleSize(), (Size{1, 1}));

    auto reference = fill->imageReference();
    fill->setImageReference(nullptr);
    EXPECT_EQ(fill->imageReference(), reference);
    size_t changes = graphic->changes.size();
    reference->didChange();
    EXPECT_EQ(graphic->changes.size(), changes + 1);

    auto a = make<ImageFill>(), b = make<ImageFill>();
    a->setImageOpacity(0.5, nullptr);
    b->setImageOpacity(0.505, nullptr);
    EXPECT_TRUE(a->isEqual(*b));
}
