#pragma once
#include <QObject>
#include <functional>
#include <vector>

// Each test file registers its Qt Test class; main runs them all in one program.
using TestFactory = std::function<QObject*()>;
std::vector<TestFactory>& testRegistry();

template <typename T>
struct RegisterTest {
    RegisterTest() {
        testRegistry().push_back([] { return new T; });
    }
};
