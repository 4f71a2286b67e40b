// The settings file: whatever a file holds, the lines that can be read make a tree whose text form
// reads back whole to the same tree (a fixed point after one round), and nothing read is lost.
#include "FuzzCheck.h"
#include "platform/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<RegistryLinePassedOver> passedOver;
    const RegistryKey top = ReadRegistryText(AnsiString(FuzzBytes(data, size)), passedOver);
    const AnsiString text = RegistryText(top);
    RegistryKey again;
    AnsiString error;
    FUZZ_CHECK(ParseRegistryText(text, again, error));
    FUZZ_CHECK(RegistryText(again) == text);
    return 0;
}
