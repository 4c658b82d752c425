// A base that keeps the one instance of its derived class in static storage.
#pragma once

template <class T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance, created on the first call.
    static T& Instance() {
        if (!instance) instance = new T();
        return *instance;
    }
    static bool Exists() { return instance != nullptr; }

protected:
    Singleton() = default;
    virtual ~Singleton() { instance = nullptr; }

private:
    static inline T* instance = nullptr;
};
