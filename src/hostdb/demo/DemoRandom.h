#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hostdb::demo {

// A small generator of our own (xorshift64*), so the same seed gives the same
// database on every compiler and standard library.
class DemoRandom {
  public:
    explicit DemoRandom(uint64_t seed) {
        // splitmix64 of the seed: any seed, 0 included, gives a good start.
        uint64_t z = seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        state_ = (z ^ (z >> 31)) | 1;
    }

    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }

    // Uniform in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) {
        uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int64_t>(next() % span);
    }

    // True with the given chance in percent.
    bool percent(int chance) { return between(1, 100) <= chance; }

    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(between(0, static_cast<int64_t>(items.size()) - 1))];
    }

  private:
    uint64_t state_;
};

// Digits of a CNPJ (14) or CPF (11) with valid check digits, from a fixed base.
std::string cnpjWithCheckDigits(const std::string& twelveDigits);
std::string cpfWithCheckDigits(const std::string& nineDigits);

}  // namespace hostdb::demo
