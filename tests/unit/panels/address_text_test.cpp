/*
 * Exercises a short address text that one thread replaces while another reads it, and the
 * conversion of such a text to one byte. The conversion is held against a table, against strtol on
 * random texts, and against inputs that are unterminated, null or very long. The holder is checked
 * for its length limit, and its ready-made byte must equal the conversion of the text it hands
 * out. Two stress tests run a writer against a reader thread and count values that belong to
 * neither of the texts being set.
 */
#include "panels/address_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

// The buffer starts full of 'x', so a zero in its last place can only come from Copy. That must
// hold even for a text as short as "01", and it guarantees that building the string from the
// buffer ends inside it.
std::string CopyOf(const AddressText& address) {
  char out[kAddressTextCapacity];
  std::memset(out, 'x', sizeof out);
  address.Copy(out);
  EXPECT_EQ(out[kAddressTextCapacity - 1], '\0');
  return out;
}

TEST(AddressText, KeepsAtMostSevenCharacters) {
  AddressText address;
  EXPECT_TRUE(address.IsEmpty());
  EXPECT_EQ(CopyOf(address), "");
  const struct {
    const char* set;
    const char* kept;
  } cases[] = {
      {"01", "01"}, {"F", "F"}, {"1234567", "1234567"}, {"123456789ABCDEF", "1234567"}, {"", ""}};
  for (const auto& c : cases) {
    address.Set(c.set);
    EXPECT_EQ(CopyOf(address), c.kept) << c.set;
  }
  // The loop ends on an empty text, so a real one is set first; otherwise the null case would pass
  // without clearing anything.
  address.Set("7F");
  address.Set(nullptr);
  EXPECT_TRUE(address.IsEmpty());
}

TEST(AddressText, AReaderOnAnotherThreadNeverSeesATornText) {
  AddressText address;
  address.Set("01");
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::string text = CopyOf(address);
      // The two texts differ in length and in every shared position, so a mixture such as
      // "01CDEF7" matches neither and is counted.
      if (text != "01" && text != "ABCDEF7") torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) address.Set(i % 2 == 0 ? "ABCDEF7" : "01");
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

struct AddressCase {
  const char* text;
  std::uint8_t expected;
};

// Reading stops at the first character that does not fit, and the low eight bits of the number
// remain: "123" is 0x123 and gives 0x23, "-80" is -0x80 and gives 0x80, and "0xG" counts only its
// leading zero.
TEST(SlaveAddressByte, ReadsLikeStrtolBase16LowEightBits) {
  const AddressCase cases[] = {
      {"", 0x00},    {"01", 0x01},  {"1F", 0x1F},      {"1f", 0x1F},  {"7", 0x07},
      {"FF", 0xFF},  {"123", 0x23}, {"1234567", 0x67}, {" 1f", 0x1F}, {"\t\n 5", 0x05},
      {"-1", 0xFF},  {"-80", 0x80}, {"+1A", 0x1A},     {"-", 0x00},   {"  ", 0x00},
      {"xyz", 0x00}, {"1G", 0x01},  {"0x1F", 0x1F},    {"0x", 0x00},  {"0xG", 0x00},
      {"- 1", 0x00}, {"00", 0x00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlaveAddressByte(c.text, std::strlen(c.text) + 1), c.expected)
        << '"' << c.text << '"';
  }
}

TEST(SlaveAddressByte, AgreesWithStrtolOnRandomShortTexts) {
  const char alphabet[] = " \t+-0123456789aAfFgxX";
  std::mt19937 random(7u);
  // The distribution includes its upper bound and sizeof counts the terminating zero, so the last
  // real character is at sizeof minus 2.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  // At most seven of the eight bytes are filled, which leaves the zero that strtol needs to stop
  // at.
  std::uniform_int_distribution<int> length(0, 7);
  for (int round = 0; round < 20000; ++round) {
    char text[kAddressTextCapacity] = {};
    const int n = length(random);
    for (int i = 0; i < n; ++i) text[i] = alphabet[pick(random)];
    // Seven hexadecimal digits need 28 bits, so strtol cannot saturate here and the cast simply
    // keeps the low byte.
    const auto expected = static_cast<std::uint8_t>(std::strtol(text, nullptr, 16));
    ASSERT_EQ(SlaveAddressByte(text, kAddressTextCapacity), expected) << '"' << text << '"';
  }
}

TEST(SlaveAddressByte, NeverReadsPastCapacity) {
  // Exactly eight bytes on the heap and no zero byte: the sanitizers catch a
  // read beyond them.
  const std::unique_ptr<char[]> unterminated(new char[kAddressTextCapacity]);
  std::memcpy(unterminated.get(), "ABCDEF12", kAddressTextCapacity);
  EXPECT_EQ(SlaveAddressByte(unterminated.get(), kAddressTextCapacity), 0x12);

  const char longer[] = "12345678";
  // A capacity of 3 cuts the text to "123", hence 0x23 and not the 0x78 of the whole text.
  EXPECT_EQ(SlaveAddressByte(longer, 3), 0x23);
  EXPECT_EQ(SlaveAddressByte(longer, 0), 0x00);
  EXPECT_EQ(SlaveAddressByte(nullptr, 8), 0x00);
}

TEST(SlaveAddressByte, HugeDigitStringsKeepTheirLastTwoDigits) {
  const std::string digits = std::string(1000, 'F') + "3c";
  EXPECT_EQ(SlaveAddressByte(digits.c_str(), digits.size()), 0x3C);
  // The minus sign negates the low byte modulo 256: 0x100 - 0x3C = 0xC4. The sizes passed leave
  // out the terminating zero, so the end comes from the capacity.
  EXPECT_EQ(SlaveAddressByte(("-" + digits).c_str(), digits.size() + 1), 0xC4);
}

// The byte belongs to the text as kept, not as given: "123456789ABCDEF" is cut to "1234567" and
// yields 0x67, not 0xEF.
TEST(AddressText, ReadsItsAddressByteOnceWithTheText) {
  AddressText address;
  EXPECT_EQ(address.Byte(), 0x00);
  const struct {
    const char* set;
    std::uint8_t byte;
  } cases[] = {{"01", 0x01}, {"1F", 0x1F}, {"123456789ABCDEF", 0x67}, {"-1", 0xFF}, {"", 0x00}};
  for (const auto& c : cases) {
    address.Set(c.set);
    EXPECT_EQ(address.Byte(), c.byte) << c.set;
    char text[kAddressTextCapacity];
    address.Copy(text);
    EXPECT_EQ(address.Byte(), SlaveAddressByte(text)) << c.set;
  }
  address.Set(nullptr);
  EXPECT_EQ(address.Byte(), 0x00);
}

TEST(AddressText, AReaderOnAnotherThreadNeverSeesATextWithAnotherTextsByte) {
  AddressText address;
  address.Set("01");
  std::atomic<bool> done{false};
  std::atomic<int> mismatched{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::uint8_t byte = address.Byte();
      // 0x01 comes from "01" and 0xF7 from the last two digits of "ABCDEF7"; another value would
      // belong to neither text.
      if (byte != 0x01 && byte != 0xF7) mismatched.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) address.Set(i % 2 == 0 ? "ABCDEF7" : "01");
  done.store(true);
  reader.join();
  EXPECT_EQ(mismatched.load(), 0);
}

}  // namespace
