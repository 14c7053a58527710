// Repetition rules of calendar events.
