// Placeholder translation unit for an engine library that has no sources yet.
