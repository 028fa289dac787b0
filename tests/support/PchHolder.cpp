// The program that compiles the tests' shared precompiled headers; it holds no test of its own.
