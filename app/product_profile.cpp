// This build's product.
#include "app/product_profile.h"

namespace veltra {

// Builds the profile field by field; betPrefix, betMin and betMax keep their defaults (empty, 0
// and 0).
ProductProfile ThisProduct() {
    ProductProfile profile;
    profile.applicationName = "Veltra吉林快3平刷和值大小";
    // The program name and, below, the plan title are copies of the fields set just before them.
    profile.programName = profile.applicationName;
    profile.applicationId = 2111;
    profile.planName = "和值大小";
    profile.planTitle = profile.planName;
    profile.version = "1.41";
    profile.drawDay = kLotteryDay;
    return profile;
}

}  // namespace veltra
