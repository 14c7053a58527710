# Shapes and path geometry of the diagram model, with the path class they
# build on (VaroAppKit/).
list(APPEND _strovane_sources
  VaroAppKit/VABezierPath.cpp
  VaroAppKit/VAPathIntersections.cpp
  Shapes/PathMeasurement.cpp
  Shapes/PartialPaths.cpp
  Shapes/PathHitTesting.cpp
  Shapes/PathBooleanOperations.cpp
  Shapes/Shape.cpp
  Shapes/ShapeRegistry.cpp
  Shapes/SimpleShapes.cpp
  Shapes/LinePaths.cpp
  Shapes/DTSubpathPoints.cpp
  Shapes/AdjustableShapes.cpp
  Shapes/AdjustableShapeKnobs.cpp
  Shapes/BezierShape.cpp
  Shapes/NonFuzzyPaths.cpp
  Shapes/RoundedCorners.cpp)
list(APPEND _strovane_tests
  tests/VaroAppKitPathTests.cpp
  tests/PathMeasurementTests.cpp
  tests/PathPartialTests.cpp
  tests/PathHitTests.cpp
  tests/PathBooleanTests.cpp
  tests/ShapeRegistryTests.cpp
  tests/ShapeSimpleShapesTests.cpp
  tests/PathLineConstructionTests.cpp
  tests/PathSubpathPointsTests.cpp
  tests/ShapeAdjustableTests.cpp
  tests/BezierShapeTests.cpp)
list(APPEND _strovane_links StrovaneScale)
# The shape definition files ship in Shapes/Resources/ (made by make_shapes.py).
set_source_files_properties(Shapes/ShapeRegistry.cpp PROPERTIES
  COMPILE_DEFINITIONS ZK_STROVANE_SHAPES_RESOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/Shapes/Resources")
