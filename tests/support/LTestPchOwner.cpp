// Owns the precompiled header that the test programs share; it holds no tests.
