#include "secret_mask.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

TEST(SecretMask, Cases)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"/x?opt=login&name=admin&password=Wt4pz&lang=1",
         "/x?opt=login&name=admin&password=***&lang=1"},
        {"passwd=s3cr3t", "passwd=***"},
        {"key=a&psk=b&pin=1234&pass=c", "key=***&psk=***&pin=***&pass=***"},
        {"GET /x?a=1 HTTP/1.1\r\nHost: r\r\n\r\nkey=k=k&b=2",
         "GET /x?a=1 HTTP/1.1\r\nHost: r\r\n\r\nkey=***&b=2"},
        // Unencoded blanks and line ends are part of the value: only "&" or the
        // end of the text ends it (in a whole request, the rest is masked too).
        {"password=correct horse battery", "password=***"},
        {"lang=1&password=a b\r\nc\nd\re&lang=2", "lang=1&password=***&lang=2"},
        {"GET /x?a=1&pass=x y HTTP/1.1\r\nHost: r\r\n\r\nkey=k&b=2", "GET /x?a=1&pass=***&b=2"},
        // Names that only contain a secret word are not secrets; values are not names.
        {"keyword=v&apassword=w&x=password=y", "keyword=v&apassword=w&x=password=y"},
        {"password=", "password=***"},
        {"opt=apply_confirm&apply=0123456789abcdef0123456789abcdef&undo=1",
         "opt=apply_confirm&apply=***&undo=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mask_secrets(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace webapid
