-- The sample grunt's passive: a buff it carries from the start, never stacked.
nGruntHide = {}

nGruntHide[2] = function(instance)
end

if type(nModifier) == "table" and nModifier.RegisterModifier then
    nModifier.RegisterModifier("GruntHide", {
        namespace = "nGruntHide",
        descriptors = 0x10,       -- buff
        activationType = 6,       -- only when none runs
    })
end
