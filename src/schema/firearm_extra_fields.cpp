/*
 * Returns a constant piece of SELECT text that ends in a comma and a space, so another column must
 * follow it, and the query using it must have Firearm in its FROM clause.
 */
#include "schema/firearm_extra_fields.h"

namespace arq {

QString firearmExtraFields()
{
    return QStringLiteral("Firearm.MetalFinish As MetalFinish, "
                          "Firearm.Nationality As Nationality, "
                          "Firearm.StockOrGripType As StockOrGripType, "
                          "Firearm.StorageLocation As StorageLocation, "
                          "Firearm.CustomTag As CustomTag, "
                          "Firearm.Accessory As Accessory, "
                          "Firearm.DateManufactured As DateManufactured, "
                          "Firearm.HeadSpace As HeadSpace, "
                          "Firearm.InsuredValue As InsuredValue, ");
}

} // namespace arq
