// The plan model library.
