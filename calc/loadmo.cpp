// Loadmo: records the balance in the slot of the current month, so that the year's page can
// show it. A month outside 1 to 12 records nothing.
#include "app/modules.h"

namespace kestora {

void Loadmo(Runtime& rt)
{
    if (rt.var("m_month") == 1) rt.store("m_jan", rt.var("m_amount"));
    if (rt.var("m_month") == 2) rt.store("m_feb", rt.var("m_amount"));
    if (rt.var("m_month") == 3) rt.store("m_mar", rt.var("m_amount"));
    if (rt.var("m_month") == 4) rt.store("m_apr", rt.var("m_amount"));
    if (rt.var("m_month") == 5) rt.store("m_may", rt.var("m_amount"));
    if (rt.var("m_month") == 6) rt.store("m_jun", rt.var("m_amount"));
    if (rt.var("m_month") == 7) rt.store("m_jul", rt.var("m_amount"));
    if (rt.var("m_month") == 8) rt.store("m_aug", rt.var("m_amount"));
    if (rt.var("m_month") == 9) rt.store("m_sep", rt.var("m_amount"));
    if (rt.var("m_month") == 10) rt.store("m_oct", rt.var("m_amount"));
    if (rt.var("m_month") == 11) rt.store("m_nov", rt.var("m_amount"));
    if (rt.var("m_month") == 12) rt.store("m_dec", rt.var("m_amount"));
}

}  // namespace kestora
