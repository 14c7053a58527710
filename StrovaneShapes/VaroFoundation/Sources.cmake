# Foundation operations the diagram model shares: dictionary and array
# helpers, queued work, a UTF-16 character scanner, date patterns.
list(APPEND _strovane_sources
  VaroFoundation/VFCollectionOperations.cpp
  VaroFoundation/VFCharacterScanner.cpp
)
list(APPEND _strovane_tests
  tests/VaroFoundationTests.cpp
)
